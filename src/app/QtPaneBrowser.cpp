/*
 * Passes the window logic's browser commands on to a Qt WebBrowser, converting between UTF-8
 * std::string and QString. The QPointer turns null when the browser object is destroyed, so a
 * command that comes later does nothing.
 */
#include "app/QtPaneBrowser.h"

#include "browser/WebBrowser.h"

void QtPaneBrowser::Navigate(const std::string& url)
{
    if (m_browser)
        m_browser->Navigate(QString::fromStdString(url));
}

void QtPaneBrowser::Navigate2(const std::string& url)
{
    if (m_browser)
        m_browser->Navigate2(QString::fromStdString(url));
}

void QtPaneBrowser::GoBack()
{
    if (m_browser)
        m_browser->GoBack();
}

void QtPaneBrowser::GoForward()
{
    if (m_browser)
        m_browser->GoForward();
}

void QtPaneBrowser::Refresh()
{
    if (m_browser)
        m_browser->Refresh();
}

void QtPaneBrowser::Stop()
{
    if (m_browser)
        m_browser->Stop();
}

void QtPaneBrowser::setSilent(bool silent)
{
    if (m_browser)
        m_browser->setSilent(silent);
}

std::string QtPaneBrowser::LocationURL() const
{
    // With the browser gone the address reads as an empty string.
    return m_browser ? m_browser->LocationURL().toStdString() : std::string();
}
