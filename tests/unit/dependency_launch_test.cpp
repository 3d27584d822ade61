#include "monitor/dependency_launch.h"

#include "engine_fixture.h"

class DependencyLaunchTest : public EngineTest {
protected:
    // An existing file of the temporary folder, named as the program would name it.
    static std::wstring MakeFile(const std::wstring& relative) {
        const std::wstring path = sim::TempFolder() + L"\\" + relative;
        sim::PutFile(path, "exe");
        return path;
    }
    static std::wstring SteamKey() { return L"SOFTWARE\\Valve\\Steam"; }
};

TEST_F(DependencyLaunchTest, AnInstalledSteamIsStartedAndTheProtocolNotTried) {
    const std::wstring exe = MakeFile(L"Steam\\steam.exe");
    sim::SetUserRegistryString(SteamKey(), L"SteamExe", exe);
    EXPECT_TRUE(LaunchDependency(L"steam.exe", L"steam://open/main", L"Steam\\steam.exe"));
    ASSERT_EQ(sim::ShellCalls().size(), 1u);
    EXPECT_EQ(sim::ShellCalls()[0].file, exe);
    EXPECT_EQ(sim::ShellCalls()[0].parameters, L"");
    EXPECT_EQ(Messages(),
              (std::vector<std::wstring>{L"Steam: executavel localizado e abertura solicitada; aguardando processo."}));
}

TEST_F(DependencyLaunchTest, FindSteamExecutableSearchesRegistryValuesThenFolders) {
    const std::wstring folder = sim::TempFolder() + L"\\Valve";
    const std::wstring underPath = MakeFile(L"Valve\\steam.exe");
    const std::wstring programFiles = MakeFile(L"PF\\Steam\\steam.exe");
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::wstring found;
    };
    const Case cases[] = {
        {"SteamExe gone, SteamPath with a trailing separator",
         [&] {
             sim::SetUserRegistryString(SteamKey(), L"SteamExe", folder + L"\\gone.exe");
             sim::SetUserRegistryString(SteamKey(), L"SteamPath", folder + L"/");
         },
         underPath},
        {"only the 32-bit view",
         [&] { sim::SetUserRegistryString(L"SOFTWARE\\WOW6432Node\\Valve\\Steam", L"SteamPath", folder); }, underPath},
        {"no registry, ProgramFiles",
         [&] { sim::SetEnvironmentVariable(L"ProgramFiles", sim::TempFolder() + L"\\PF"); }, programFiles},
        {"nothing installed", [] {}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const wchar_t* key : {L"SOFTWARE\\Valve\\Steam", L"SOFTWARE\\WOW6432Node\\Valve\\Steam"})
            for (const wchar_t* value : {L"SteamExe", L"SteamPath"})
                sim::SetUserRegistryString(key, value, {});
        sim::SetEnvironmentVariable(L"ProgramFiles", std::nullopt);
        c.setUp();
        EXPECT_EQ(FindSteamExecutable(), c.found);
    }
}

TEST_F(DependencyLaunchTest, SteamNowhereAndItsProtocolRefusedFailsAfterTwoLines) {
    sim::SetShellOpenResult(L"steam://open/main", 31);
    EXPECT_FALSE(LaunchDependency(L"steam.exe", L"steam://open/main", L"Steam\\steam.exe"));
    EXPECT_EQ(Messages(), (std::vector<std::wstring>{
                              L"Steam: caminho de instalacao nao encontrado no registro ou pastas comuns.",
                              L"steam.exe: protocolo recusado. Codigo ShellExecute: 31",
                          }));
}

TEST_F(DependencyLaunchTest, ARefusedInstalledSteamShowsItsSignedCodeAndGoesOn) {
    const std::wstring exe = MakeFile(L"Steam\\steam.exe");
    sim::SetUserRegistryString(SteamKey(), L"SteamExe", exe);
    sim::SetShellOpenResult(exe, -5);
    EXPECT_TRUE(LaunchDependency(L"steam.exe", L"steam://open/main", L"Steam\\steam.exe"));
    EXPECT_EQ(Messages()[0], L"Steam: falha ao executar arquivo instalado. Codigo ShellExecute: -5");
    EXPECT_EQ(Messages()[1], L"steam.exe: protocolo aceito pelo Windows; aguardando processo.");
}

TEST_F(DependencyLaunchTest, DiscordFallsBackToItsUpdaterWithProcessStart) {
    sim::SetShellOpenResult(L"discord://", 2);
    const std::wstring local = sim::TempFolder() + L"\\Local";
    const std::wstring updater = MakeFile(L"Local\\Discord\\Update.exe");
    MakeFile(L"Roaming\\Discord\\Update.exe");
    sim::SetEnvironmentVariable(L"LOCALAPPDATA", local);
    sim::SetEnvironmentVariable(L"APPDATA", sim::TempFolder() + L"\\Roaming");
    EXPECT_TRUE(LaunchDependency(L"discord.exe", L"discord://", L"Discord\\Update.exe"));
    ASSERT_EQ(sim::ShellCalls().size(), 2u);
    EXPECT_EQ(sim::ShellCalls()[1].file, updater);
    EXPECT_EQ(sim::ShellCalls()[1].parameters, L"--processStart Discord.exe");
    EXPECT_EQ(Messages(), (std::vector<std::wstring>{L"discord.exe: protocolo recusado. Codigo ShellExecute: 2",
                                                     L"discord.exe: abertura solicitada pelo executavel encontrado."}));
}

TEST_F(DependencyLaunchTest, ARefusedFolderCandidateIsSkippedSilentlyAndOthersGetNoParameters) {
    sim::SetShellOpenResult(L"discord://", 2);
    const std::wstring first = MakeFile(L"A\\Discord\\discord.exe");
    const std::wstring second = MakeFile(L"B\\Discord\\discord.exe");
    sim::SetShellOpenResult(first, 5);
    sim::SetEnvironmentVariable(L"LOCALAPPDATA", sim::TempFolder() + L"\\A");
    sim::SetEnvironmentVariable(L"APPDATA", sim::TempFolder() + L"\\B");
    EXPECT_TRUE(LaunchDependency(L"discord.exe", L"discord://", L"Discord\\discord.exe"));
    ASSERT_EQ(sim::ShellCalls().size(), 3u);
    EXPECT_EQ(sim::ShellCalls()[2].file, second);
    EXPECT_EQ(sim::ShellCalls()[2].parameters, L"");
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(DependencyLaunchTest, AnApplicationAlreadyRunningIsLeftAlone) {
    sim::AddProcess(L"Discord.exe");
    EXPECT_TRUE(LaunchDependency(L"discord.exe", L"discord://", L"Discord\\Update.exe"));
    EXPECT_TRUE(sim::ShellCalls().empty());
    EXPECT_TRUE(Messages().empty());
}
