#include "foundation/GUI/dialog.h"

#include <cstdio>

namespace GUI
{

namespace
{

const char *ResultName(CDialog::EResult result)
{
    switch (result) {
    case CDialog::eACCEPTED:
        return "eACCEPTED";
    case CDialog::eREJECTED:
        return "eREJECTED";
    default:
        return "eCONTROLLED_CLOSED";
    }
}

} // namespace

CDialog::CDialog(QWidget *parent) : QDialog(parent) {}

CDialog::EResult CDialog::Show()
{
    m_bControlledClose = false;
    const int code = exec();
    EResult result = eCONTROLLED_CLOSED;
    if (!m_bControlledClose) {
        if (code == QDialog::Rejected)
            result = eREJECTED;
        else if (code == QDialog::Accepted)
            result = eACCEPTED;
    }
    std::printf("%s\n", QStringLiteral("GUI::CDialog::Show() -> Return value: %1")
                            .arg(QLatin1String(ResultName(result)))
                            .toLocal8Bit()
                            .constData());
    std::fflush(stdout);
    return result;
}

void CDialog::setVisible(bool visible)
{
    // Before Qt's own placement, which would centre it on its parent again: the first
    // showing is centred before the window system has framed the window, each later one
    // after, and the window would stand a little lower every time it comes back.
    if (visible && !isVisible())
        m_Place.GiveBack(this);
    else if (!visible && isVisible())
        m_Place.Take(this);
    QDialog::setVisible(visible);
}

bool CDialog::CloseControlled()
{
    if (!isVisible())
        return true;
    m_bControlledClose = true;
    reject();
    if (isVisible()) {
        // Refused: an accept the user gives later must count as his.
        m_bControlledClose = false;
        std::printf("GUI::CDialog::CloseControlled() -> Window refused to close.\n");
        std::fflush(stdout);
        return false;
    }
    std::printf("GUI::CDialog::CloseControlled() -> Window closed.\n");
    std::fflush(stdout);
    return true;
}

} // namespace GUI
