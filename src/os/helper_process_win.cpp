// Windows: a hidden child process tied to this one by a kill-on-close job object.
#include "os/helper_process.h"

#include <windows.h>

#include <vector>

namespace os {
namespace {

// The job every helper joins. VRQ never closes its handle: the system closes it
// when this process ends, however it ends, and closing it ends the helpers.
HANDLE HelperJob() {
    // Kept between calls so that every helper joins the same job. It stays null after a failure,
    // so the next call tries again.
    static HANDLE job = nullptr;
    if (job) return job;
    HANDLE created = CreateJobObjectW(nullptr, nullptr);
    if (!created) return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        // CloseHandle may overwrite the last error, which StartHelperProcess reads after a null
        // return, so it is saved and put back.
        const DWORD error = GetLastError();
        CloseHandle(created);
        SetLastError(error);
        return nullptr;
    }
    // Stored only once the limit is set, so no later call can get a job that lacks kill-on-close.
    job = created;
    return job;
}

// An inheritable handle of the new output file, closed on every path out.
class OutputFile {
public:
    explicit OutputFile(const std::wstring& path) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        handle_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        // CreateFileW reports failure as INVALID_HANDLE_VALUE; turning that into null lets the
        // destructor and the redirect decision use one plain test.
        if (handle_ == INVALID_HANDLE_VALUE) handle_ = nullptr;
    }
    ~OutputFile() {
        if (handle_) CloseHandle(handle_);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

// The child inherits the output file and nothing else of this process.
class InheritOnly {
public:
    // Taken by reference because the attribute list keeps the address of the handle, not a copy.
    // The caller's variable must therefore outlive this object.
    explicit InheritOnly(HANDLE& handle) {
        SIZE_T size = 0;
        // This call is expected to fail: with no list given it only reports the size that the
        // buffer needs.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        list_ = list;
        if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle, sizeof handle, nullptr,
                                       nullptr))
            Clear();
    }
    ~InheritOnly() { Clear(); }
    InheritOnly(const InheritOnly&) = delete;
    InheritOnly& operator=(const InheritOnly&) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return list_; }

private:
    void Clear() {
        if (list_) DeleteProcThreadAttributeList(list_);
        list_ = nullptr;
    }
    // The attribute list lives inside this buffer, which must not be resized once the list is set
    // up. The destructor deletes the list before the buffer goes.
    std::vector<unsigned char> buffer_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

HelperStart StartHelperProcess(const std::wstring& program, const std::wstring& outputFile) {
    HANDLE job = HelperJob();
    if (!job) return {false, GetLastError()};  // never a helper that could outlive VRQ
    OutputFile output(outputFile);
    HANDLE inherited = output.Get();
    InheritOnly only(inherited);
    // Without both the file and the list, no handle is inherited at all: the same flag is passed
    // to CreateProcessW as its inherit argument.
    const bool redirect = inherited && only.Get();

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    // Started suspended so that the child runs none of its code, and can start no process of its
    // own, before it is in the job.
    DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
    if (redirect) {
        startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdOutput = inherited;
        startup.StartupInfo.hStdError = inherited;
        startup.lpAttributeList = only.Get();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    // CreateProcessW may write into the command line, so it gets a modifiable string of its own.
    // The quotes keep a path with spaces together as one argument.
    std::wstring commandLine = L"\"" + program + L"\"";
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, redirect, flags, nullptr, nullptr,
                        &startup.StartupInfo, &child))
        return {false, GetLastError()};
    HelperStart outcome{true, 0};
    if (!AssignProcessToJobObject(job, child.hProcess)) {
        // The error is read before TerminateProcess can change it. A child that could not join the
        // job is ended while still suspended.
        outcome = {false, GetLastError()};
        TerminateProcess(child.hProcess, 1);
    } else if (ResumeThread(child.hThread) == static_cast<DWORD>(-1)) {
        outcome = {false, GetLastError()};
        TerminateProcess(child.hProcess, 1);
    }
    // Closing these handles does not end the child; its lifetime now hangs on the job alone.
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return outcome;
}

}  // namespace os
