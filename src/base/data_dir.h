// The one data folder: vrq.log, config.txt, crashes.tsv and the WebView2 user data.
#pragma once

#include <optional>
#include <string>

// Set once at start-up, before the window exists; empty only if no rule gave a folder.
extern std::wstring DataDir;

// VRQ_DATA_DIR exactly as given when it holds 1 to 259 characters; otherwise the
// roaming application-data folder + "\VRQ"; otherwise the executable's folder.
std::wstring ChooseDataDir(const std::optional<std::wstring>& dataDirVariable,
                           const std::optional<std::wstring>& roamingFolder, const std::wstring& executablePath);
// Chooses DataDir from the environment and creates it with its parents.
void InitialiseDataDir();

// The path without its last component and the separators before it.
std::wstring ParentFolder(const std::wstring& path);
// The last component of a path (after the last "\\" or "/").
std::wstring FileNamePart(const std::wstring& path);
// Folder and name with exactly one separator between them.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
