# Delay-load import libraries (dlltool --output-delaylib): the DLL loads on the
# first call of one of its functions instead of when the program starts. The
# functions are those the toolchain's own import library names, so any of them
# can be called as through that library. A DLL that cannot be loaded at that
# call raises the delay-load exception; these are system DLLs of every Windows.
function(vrq_delay_import_library target dll)
  find_library(_import_lib_${dll} NAMES lib${dll}.a REQUIRED)
  execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${_import_lib_${dll}}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL " I __imp_[A-Za-z0-9_]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE " I __imp_" "")
  list(REMOVE_DUPLICATES imports)
  list(SORT imports)
  list(JOIN imports "\n" exports)
  set(dir ${CMAKE_BINARY_DIR}/delay-import)
  file(WRITE ${dir}/${dll}.def "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
  execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${dir}/${dll}.def --dllname ${dll}.dll
    --output-delaylib ${dir}/lib${dll}_delay.a COMMAND_ERROR_IS_FATAL ANY)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${dir}/lib${dll}_delay.a
    INTERFACE_LINK_LIBRARIES delayimp)
endfunction()
