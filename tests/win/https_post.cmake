# os::PostHttps through the real WinHTTP against the loopback HTTPS server of tests/server,
# which a CTest fixture starts with a throw-away CA and stops after the cases.
add_executable(vrq_https_post_tests https_post_win_test.cpp)
target_link_libraries(vrq_https_post_tests PRIVATE vrq_detect vrq_os_win crypt32 ws2_32 GTest::gtest_main)

set(VRQ_HTTPS_SERVER_DIR ${CMAKE_CURRENT_BINARY_DIR}/https_server)
add_test(NAME platform.PostHttps.ServerStart
  COMMAND ${CMAKE_SOURCE_DIR}/tests/server/server.sh start ${VRQ_HTTPS_SERVER_DIR})
add_test(NAME platform.PostHttps.ServerStop
  COMMAND ${CMAKE_SOURCE_DIR}/tests/server/server.sh stop ${VRQ_HTTPS_SERVER_DIR})
set_tests_properties(platform.PostHttps.ServerStart PROPERTIES FIXTURES_SETUP https_server LABELS platform TIMEOUT 60)
set_tests_properties(platform.PostHttps.ServerStop PROPERTIES FIXTURES_CLEANUP https_server LABELS platform TIMEOUT 60)

# The Root store belongs to the whole Wine prefix, and each case changes it or relies on
# it being unchanged: no other test may run beside them.
vrq_add_gtests(vrq_https_post_tests platform
  ENVIRONMENT "VRQ_TEST_SERVER_DIR=${VRQ_HTTPS_SERVER_DIR}"
  FIXTURES_REQUIRED https_server
  RUN_SERIAL TRUE)
