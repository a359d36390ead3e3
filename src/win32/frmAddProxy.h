#pragma once

#include <functional>
#include <string>

#include <windows.h>

namespace win32 {

// The add dialog: address and port boxes and "Ok", modal over the main window; its close box closes
// it without adding anything. Each opening starts with both boxes empty.
class frmAddProxy final
{
public:
    // Called with the two texts on "Ok"; true closes the dialog.
    using AddEntry = std::function<bool(const std::string& address, const std::string& port)>;

    static void Show(HWND owner, AddEntry add);

private:
    explicit frmAddProxy(AddEntry add) : m_add(std::move(add)) {}
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void Place(HWND dialog);
    void cmdAddProxy_Click(HWND dialog);

    AddEntry m_add;
};

} // namespace win32
