// Modal message boxes owned by the main window. Timers keep firing while one is open.
#pragma once

#include <string>

namespace os {

enum class BoxStyle {
    QuestionYesNoDefaultNo,  // question icon, Yes and No, No preselected
    WarningOk,               // warning icon, OK
    InformationYesNo,        // information icon, Yes and No
};

enum class BoxAnswer { Yes, No, Ok, Other };

BoxAnswer ShowMessageBox(const std::wstring& text, const std::wstring& caption, BoxStyle style);

}  // namespace os
