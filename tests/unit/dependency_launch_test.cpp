/*
 * Checks how LaunchDependency gets Steam or Discord started, using simulated processes, registry,
 * environment and shell. It first looks for a running process; then, for Steam, it tries the
 * installed executable, after that the protocol, and last the usual program folders, stopping at
 * the first one the shell accepts. FindSteamExecutable is also tested alone, as it has its own
 * search through the registry and then the folders. The recorded shell calls show the order of the
 * attempts, and Messages shows which of them are logged.
 */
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
    // A single call means that the protocol was not opened as well, which would ask for Steam
    // twice.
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
        // Run once the values of the previous case are cleared, so each case sets only what it
        // needs.
        std::function<void()> setUp;
        std::wstring found;
    };
    const Case cases[] = {
        {"SteamExe gone, SteamPath with a trailing separator",
         [&] {
             // SteamExe names a file that does not exist, so the search has to go on to SteamPath.
             // The slash at its end must not survive the join, or the result would differ from
             // underPath.
             sim::SetUserRegistryString(SteamKey(), L"SteamExe", folder + L"\\gone.exe");
             sim::SetUserRegistryString(SteamKey(), L"SteamPath", folder + L"/");
         },
         underPath},
        {"only the 32-bit view",
         [&] { sim::SetUserRegistryString(L"SOFTWARE\\WOW6432Node\\Valve\\Steam", L"SteamPath", folder); }, underPath},
        {"both views: the native one first",
         [&] {
             // Both folders contain a steam.exe, so only the order of the two registry views
             // decides the result.
             sim::SetUserRegistryString(SteamKey(), L"SteamPath", folder);
             sim::SetUserRegistryString(L"SOFTWARE\\WOW6432Node\\Valve\\Steam", L"SteamPath",
                                        sim::TempFolder() + L"\\PF\\Steam");
         },
         underPath},
        {"no registry, ProgramFiles",
         [&] { sim::SetEnvironmentVariable(L"ProgramFiles", sim::TempFolder() + L"\\PF"); }, programFiles},
        {"nothing installed", [] {}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this clearing, a SteamPath from an earlier case would answer for the later ones,
        // and "nothing installed" would still find Steam.
        for (const wchar_t* key : {L"SOFTWARE\\Valve\\Steam", L"SOFTWARE\\WOW6432Node\\Valve\\Steam"})
            for (const wchar_t* value : {L"SteamExe", L"SteamPath"})
                sim::SetUserRegistryString(key, value, {});
        sim::SetEnvironmentVariable(L"ProgramFiles", std::nullopt);
        c.setUp();
        EXPECT_EQ(FindSteamExecutable(), c.found);
    }
}

// The folder search: its order, and what counts as a folder variable.
TEST_F(DependencyLaunchTest, FindSteamExecutableTriesEachFolderVariableInTurn) {
    const std::wstring x86 = MakeFile(L"X86\\Steam\\steam.exe");
    const std::wstring local = MakeFile(L"Local\\Steam\\steam.exe");
    const std::wstring programFiles = MakeFile(L"PF\\Steam\\steam.exe");
    // An empty folder joined with "Steam\steam.exe" gives exactly this path. The file is there so
    // that an empty variable wrongly taken as a folder would be noticed by a result that is not
    // empty.
    sim::PutFile(L"\\Steam\\steam.exe", "exe");  // at the root of the drive
    const std::wstring emptyFolder = sim::TempFolder() + L"\\Vazio";
    // Lengthens a folder name without changing where it leads: the added backslashes are dropped
    // when the file name is joined on, so the path found is the same as for the short name.
    const auto padded = [](std::wstring folder, std::size_t length) {  // trailing separators join away
        folder.resize(length, L'\\');
        return folder;
    };
    struct Case {
        const char* name;
        std::optional<std::wstring> x86;
        std::optional<std::wstring> programFiles;
        std::optional<std::wstring> local;
        std::wstring found;
    };
    const Case cases[] = {
        {"ProgramFiles(x86) first", sim::TempFolder() + L"\\X86", sim::TempFolder() + L"\\PF",
         sim::TempFolder() + L"\\Local", x86},
        {"then ProgramFiles", std::nullopt, sim::TempFolder() + L"\\PF", sim::TempFolder() + L"\\Local", programFiles},
        {"a folder without Steam is passed over", emptyFolder, emptyFolder, sim::TempFolder() + L"\\Local", local},
        {"an empty variable is no folder", L"", L"", std::nullopt, L""},
        {"32767 characters are a folder", std::nullopt, std::nullopt, padded(sim::TempFolder() + L"\\Local", 32767),
         local},
        {"32768 are not", std::nullopt, std::nullopt, padded(sim::TempFolder() + L"\\Local", 32768), L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three variables are set in each round, and nullopt removes one, so nothing carries
        // over from the case before.
        sim::SetEnvironmentVariable(L"ProgramFiles(x86)", c.x86);
        sim::SetEnvironmentVariable(L"ProgramFiles", c.programFiles);
        sim::SetEnvironmentVariable(L"LOCALAPPDATA", c.local);
        EXPECT_EQ(FindSteamExecutable(), c.found);
    }
}

TEST_F(DependencyLaunchTest, ASteamPathWithoutTheExecutableIsPassedOver) {
    // No steam.exe is ever put in this folder. The registry value alone must not be returned, and
    // the search goes on to the program folders.
    sim::SetUserRegistryString(SteamKey(), L"SteamPath", sim::TempFolder() + L"\\Vazio");
    const std::wstring installed = MakeFile(L"PF\\Steam\\steam.exe");
    sim::SetEnvironmentVariable(L"ProgramFiles", sim::TempFolder() + L"\\PF");
    EXPECT_EQ(FindSteamExecutable(), installed);
}

// Results of 32 and below are the shell's error codes.
TEST_F(DependencyLaunchTest, TheShellAcceptsWithResultsAbove32) {
    for (const std::intptr_t result : {32, 33}) {
        SCOPED_TRACE(result);
        // Starts again with no recorded calls, which the count of one below depends on.
        SetUp();
        sim::SetShellOpenResult(L"discord://", result);
        // With 32 the program folders are still searched, but no updater exists in them, so the
        // answer is false and the protocol stays the only shell call.
        EXPECT_EQ(LaunchDependency(L"discord.exe", L"discord://", L"Discord\\Update.exe"), result == 33);
        ASSERT_EQ(sim::ShellCalls().size(), 1u);
        EXPECT_EQ(sim::ShellCalls()[0].parameters, L"");
        EXPECT_EQ(Messages().back(), result == 33 ? L"discord.exe: protocolo aceito pelo Windows; aguardando processo."
                                                  : L"discord.exe: protocolo recusado. Codigo ShellExecute: 32");
    }
}

TEST_F(DependencyLaunchTest, WithoutAProtocolOnlyTheFoldersAreTried) {
    const std::wstring updater = MakeFile(L"Local\\Discord\\Update.exe");
    sim::SetEnvironmentVariable(L"LOCALAPPDATA", sim::TempFolder() + L"\\Local");
    EXPECT_TRUE(LaunchDependency(L"discord.exe", L"", L"Discord\\Update.exe"));
    // An empty protocol is skipped and not handed to the shell, so the updater is the first and
    // only call.
    ASSERT_EQ(sim::ShellCalls().size(), 1u);
    EXPECT_EQ(sim::ShellCalls()[0].file, updater);
}

TEST_F(DependencyLaunchTest, TheFolderSearchTakesEachVariableInTurnAndSkipsWhatIsMissing) {
    const wchar_t* variables[] = {L"LOCALAPPDATA", L"APPDATA", L"ProgramFiles(x86)", L"ProgramFiles"};
    for (std::size_t installed = 0; installed < std::size(variables); ++installed) {
        SCOPED_TRACE(ToUtf8(variables[installed]));
        // Besides the recorded calls, the files of the last round must be gone: an updater left in
        // V0 would win in the round that expects V1.
        SetUp();
        // The protocol has to be refused, or the folders would not be searched at all.
        sim::SetShellOpenResult(L"discord://", 2);
        for (std::size_t i = 0; i < std::size(variables); ++i)
            sim::SetEnvironmentVariable(variables[i], sim::TempFolder() + L"\\V" + std::to_wstring(i));
        // Installed there and in every folder after it: the first one wins.
        const std::wstring updater = MakeFile(L"V" + std::to_wstring(installed) + L"\\Discord\\Update.exe");
        // With installed = 2, V0 and V1 lack the updater while V2 and V3 have it, so V2 must be
        // chosen. This shows both that missing files are passed over and that the earlier variable
        // wins.
        for (std::size_t later = installed + 1; later < std::size(variables); ++later)
            MakeFile(L"V" + std::to_wstring(later) + L"\\Discord\\Update.exe");
        EXPECT_TRUE(LaunchDependency(L"discord.exe", L"discord://", L"Discord\\Update.exe"));
        ASSERT_EQ(sim::ShellCalls().size(), 2u);  // the protocol, then the first updater found
        EXPECT_EQ(sim::ShellCalls()[1].file, updater);
    }
}

TEST_F(DependencyLaunchTest, SteamNowhereAndItsProtocolRefusedFailsAfterTwoLines) {
    // Each way fails here: no registry value, no folder with Steam, and a protocol result of 31,
    // which is below the 33 needed. The last search through the folders adds no line of its own.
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
    // A negative result counts as a refusal like the others up to 32, and has to be logged with
    // its sign and not as a huge unsigned number.
    sim::SetShellOpenResult(exe, -5);
    EXPECT_TRUE(LaunchDependency(L"steam.exe", L"steam://open/main", L"Steam\\steam.exe"));
    EXPECT_EQ(Messages()[0], L"Steam: falha ao executar arquivo instalado. Codigo ShellExecute: -5");
    // The failed executable does not end the attempt: the protocol comes next, and its acceptance
    // makes the result true.
    EXPECT_EQ(Messages()[1], L"steam.exe: protocolo aceito pelo Windows; aguardando processo.");
}

TEST_F(DependencyLaunchTest, DiscordFallsBackToItsUpdaterWithProcessStart) {
    sim::SetShellOpenResult(L"discord://", 2);
    const std::wstring local = sim::TempFolder() + L"\\Local";
    const std::wstring updater = MakeFile(L"Local\\Discord\\Update.exe");
    // A second updater under APPDATA, which must lose to the one under LOCALAPPDATA.
    MakeFile(L"Roaming\\Discord\\Update.exe");
    sim::SetEnvironmentVariable(L"LOCALAPPDATA", local);
    sim::SetEnvironmentVariable(L"APPDATA", sim::TempFolder() + L"\\Roaming");
    EXPECT_TRUE(LaunchDependency(L"discord.exe", L"discord://", L"Discord\\Update.exe"));
    ASSERT_EQ(sim::ShellCalls().size(), 2u);
    EXPECT_EQ(sim::ShellCalls()[1].file, updater);
    // Update.exe is not Discord itself, so it has to be told which program to start.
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
    // The protocol, the refused file in A and the accepted one in B.
    ASSERT_EQ(sim::ShellCalls().size(), 3u);
    EXPECT_EQ(sim::ShellCalls()[2].file, second);
    EXPECT_EQ(sim::ShellCalls()[2].parameters, L"");
    // One line for the refused protocol and one for the accepted file; the refusal of the file in
    // A leaves no trace in the log.
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(DependencyLaunchTest, AnApplicationAlreadyRunningIsLeftAlone) {
    // The process name differs from the requested one in case only, and must still count as the
    // same program.
    sim::AddProcess(L"Discord.exe");
    // True although nothing was started: the caller learns that the program is there or has been
    // asked for, not that this call opened it.
    EXPECT_TRUE(LaunchDependency(L"discord.exe", L"discord://", L"Discord\\Update.exe"));
    EXPECT_TRUE(sim::ShellCalls().empty());
    EXPECT_TRUE(Messages().empty());
}
