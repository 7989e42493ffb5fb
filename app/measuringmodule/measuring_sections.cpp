/*
 * Builds the panels around the measuring view and turns their controls into calls on the view or
 * into update flags for the module. The radar section and the view work in both directions:
 * slider, 1:1 button, wheel and centre changes go to the view, while the view reports its visible
 * area to the overview and UpdateControls reads its zoom back. The top section holds the reference
 * state and the profile index, and a click on the reference box asks for a full update. Saving
 * writes a settings file that holds version numbers only.
 */
#include "measuringmodule/measuring_sections.h"

#include "foundation/GUI/check_box.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/sliders.h"
#include "foundation/Helper/atomic_files.h"
#include "foundation/Helper/exceptions.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/save_file_dialog.h"
#include "measuringmodule/measuring_views.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <exception>

namespace
{

// The 1:1 button stays enabled unless the zoom is 1:1 within this.
constexpr float kMeasuringOneToOneTolerance = 1.1920929e-6f;

void measuringSectionsLog(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

namespace MeasuringModule
{

// A flat button without focus reads as a plain title: it is left out of the tab order, and a click
// on it does not take the focus from another control.
CHeadlineButton::CHeadlineButton(const QString &text, QWidget *parent) : GUI::CPushButton(text, parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
}

// ---------------------------------------------------------------------------------------

CImageControls::CImageControls(CMeasuringModule *module, QWidget *parent) : GUI::CLocalSectionFrame(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_pImage = new CImage(module, this);
    m_pImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pImage->setMinimumSize(GUI::ScaledSize(480, 1.0f), GUI::ScaledSize(360, 1.0f));
    layout->addWidget(m_pImage);
    // First step of the relay: the view's signal is sent on as this section's SigUpdate, which the
    // module receives in OnUpdate.
    connect(m_pImage, &ColorModule::CImage::SigUpdate, this, &CImageControls::OnUpdate);
}

// ---------------------------------------------------------------------------------------

CRadarControls::CRadarControls(CMeasuringModule *module, CImage *view, QWidget *parent)
    : GUI::CGlobalSectionFrame(parent), m_pView(view)
{
    auto *column = new QVBoxLayout(this);
    column->addWidget(new CHeadlineButton(tr("Übersicht"), this));
    m_pRadar = new CRadarImage(module, this);
    m_pRadar->setMinimumSize(GUI::ScaledSize(240, 1.0f), GUI::ScaledSize(160, 1.0f));
    column->addWidget(m_pRadar, 1);
    auto *row = new QHBoxLayout;
    m_pZoom = new GUI::CSlider(this, tr("Zoom"), QStringLiteral("-"), QStringLiteral("+"));
    m_pZoom->setObjectName(QStringLiteral("MM_Zoom"));
    m_pOneToOne = new GUI::CPushButton(QIcon::fromTheme(QStringLiteral("Zoom1To1")), tr("1:1"), this);
    m_pOneToOne->setObjectName(QStringLiteral("MM_Zoom1To1"));
    row->addWidget(m_pZoom, 1);
    row->addWidget(m_pOneToOne);
    column->addLayout(row);

    connect(m_pZoom, &GUI::CSlider::SigValueChanged, this, &CRadarControls::OnZoom);
    // The button, the wheel and the centre signals go straight to the view; only the slider takes
    // a detour through OnZoom, which has to read its relative value.
    connect(m_pOneToOne, &QPushButton::clicked, view, &ColorModule::CImage::OnZoom1To1);
    connect(m_pRadar, &ColorModule::CRadarImage::SigWheel, view, &ColorModule::CImage::OnWheel);
    connect(m_pRadar, &ColorModule::CRadarImage::SigSetZoomCenter, view, &ColorModule::CImage::OnSetZoomCenter);
    connect(m_pRadar, &ColorModule::CRadarImage::SigUpdate, this, &CRadarControls::OnUpdate);
    // The opposite direction: the view tells the overview which part of the picture it shows.
    connect(view, &ColorModule::CImage::SigSetZoomArea, m_pRadar, &ColorModule::CRadarImage::OnSetZoomArea);
}

void CRadarControls::UpdateControls(unsigned flags)
{
    // Remembers whether a new overview picture was made, so that it is repainted even if the
    // caller asked for a rebuild alone. If the rebuild throws, this stays false and only the
    // overview flag can cause a repaint.
    bool rebuilt = false;
    if (flags & eUPDATE_OVERVIEW_PICTURE) {
        try {
            rebuilt = m_pRadar->UpdatePicture();
        } catch (const Helper::CExceptionInvalidParameter &) {
            // A picture so narrow that its overview would have no size: the overview keeps
            // the picture it had.
        }
    }
    if ((flags & eUPDATE_OVERVIEW) || rebuilt)
        m_pRadar->update();
    // While the overview is disabled, the button and the slider keep their last state.
    if (m_pRadar->isEnabled()) {
        // Both zooms are computed floats, so they are compared within a tolerance. If the 1:1 zoom
        // is 0.5, a view at 0.5 gives a difference of 0 and disables the button, while 0.51
        // enables it.
        m_pOneToOne->setEnabled(std::fabs(m_pView->Zoom() - m_pView->GetZoomForScale(1.0f)) >
                                kMeasuringOneToOneTolerance);
        m_pZoom->SetRelativeValue(m_pView->GetRelativeZoom(), true);
    }
    setEnabled(true);
}

// The view owns the zoom. The slider only hands over its relative position, and UpdateControls
// later sets it from the view again.
void CRadarControls::OnZoom()
{
    m_pView->SetRelativeZoom(m_pZoom->GetRelativeValue());
}

// ---------------------------------------------------------------------------------------

CMeasuringControls::CMeasuringControls(QWidget *parent) : CScrollArea(parent)
{
    // Lets the inner widget follow the size of the scroll area instead of staying at its own
    // preferred size.
    setWidgetResizable(true);
    auto *inner = new QWidget(this);
    auto *column = new QVBoxLayout(inner);
    column->addWidget(new CHeadlineButton(tr("Messung"), inner));
    m_pSaveButton = new GUI::CPushButton(QIcon::fromTheme(QStringLiteral("CM_SaveLayers")), tr("Speichern"), inner);
    m_pSaveButton->setObjectName(QStringLiteral("MM_SaveLayers"));
    column->addWidget(m_pSaveButton);
    column->addStretch(1);
    // Called after the layout is in place, as Qt requires for the inner widget to be shown
    // properly. The scroll area owns the widget from here on.
    setWidget(inner);
    connect(m_pSaveButton, &QPushButton::clicked, this, &CMeasuringControls::OnSaveLayerSettings);
}

// Asks for a path, remembers it, then writes the file. Failures arrive in two ways: a false result
// is shown together with its cause, and an exception is caught here, since it must not escape from
// a slot into Qt's event loop.
void CMeasuringControls::OnSaveLayerSettings()
{
    try {
        // The title and the proposed name are the same in every language.
        const QString title = QStringLiteral("Layer speichern");
        GUI::SSaveFileDialog dialog;
        dialog.parent = this;
        dialog.caption = title;
        dialog.start = GUI::GetDefaultDialogPath() + QStringLiteral("/Meine Layer");
        dialog.filters = QStringLiteral("*.cml");
        const QString path = GUI::AskSaveFilePath(dialog);
        // An empty path means that no file was chosen, so nothing is written and the remembered
        // folder stays as it was.
        if (path.isEmpty())
            return;
        // Done before writing, so the chosen path is remembered even if the write then fails.
        CFileDialogMemory::SetLastDialogPath(path, CFileDialogMemory::DefaultKey(), true);
        // An overwritten file holds what was saved: layers of an older set under the same
        // name would otherwise come back when the colour module loads it. It is replaced
        // only by a whole new file.
        QString cause;
        const bool written = Helper::WriteIniFileAtomically(
            path,
            [](QSettings &settings) {
                // These two version values are the whole content; no layer entry follows them.
                settings.setValue(QStringLiteral("VersionMajor"), 1);
                settings.setValue(QStringLiteral("VersionMinor"), 0);
                measuringSectionsLog(QStringLiteral("MeasuringModule::CMeasuringControls::tSave()"));
            },
            &cause);
        if (!written)
            GUI::Critical(this, title, GUI::WriteFailureText(path, cause), tr("Ok"));
    } catch (const std::exception &error) {
        GUI::ShowSystemError(error);
    }
}

// ---------------------------------------------------------------------------------------

CTopControls::CTopControls(CImage *view, QWidget *parent) : GUI::CGlobalSectionFrame(parent), m_pView(view)
{
    auto *column = new QVBoxLayout(this);
    column->addWidget(new CHeadlineButton(tr("Referenzbild"), this));
    m_pLoad = new GUI::CPushButton(QIcon::fromTheme(QStringLiteral("loadImage")), tr("Referenzbild laden..."), this);
    m_pLoad->setObjectName(QStringLiteral("MM_LoadReference"));
    column->addWidget(m_pLoad);
    m_pShowReference = new GUI::CCheckBox(tr("Referenzbild anzeigen"), this);
    m_pShowReference->setObjectName(QStringLiteral("MM_ShowReference"));
    column->addWidget(m_pShowReference);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Profil"), this));
    m_pProfiles = new GUI::CComboBox(this);
    m_pProfiles->setObjectName(QStringLiteral("MM_Profile"));
    // No measurement defines profiles of its own: the standard one is the only choice.
    m_pProfiles->addItem(tr("Standard"));
    row->addWidget(m_pProfiles, 1);
    column->addLayout(row);

    // Only the user's click: the module sets the box silently on every update.
    connect(m_pShowReference, &QAbstractButton::clicked, this, &CTopControls::OnShowReferenceImage);
    connect(m_pLoad, &QPushButton::clicked, this, &CTopControls::OnLoadReferenceImage);
    // Connected after the standard entry was added, so the change of index from -1 to 0 does not
    // call the slot. The stored profile index already starts at 0 and agrees with the combo.
    connect(m_pProfiles, &QComboBox::currentIndexChanged, this, &CTopControls::OnProfileSelected);
}

// The member is the state that counts, and the box is set from it on each module update. It must
// be stored before the signal is sent, because the update asks IsShowingReference() while the
// signal is being handled.
void CTopControls::OnShowReferenceImage()
{
    measuringSectionsLog(QStringLiteral("MeasuringModule::CTopControls::OnShowReferenceImage()"));
    m_bShowReference = m_pShowReference->isChecked();
    emit SigUpdate(eUPDATE_ALL);
}

// The load stands first in the condition, so it runs whether or not the reference is being shown.
// An image loaded while the program's result is on view causes no update; it appears once the user
// ticks the box. A load that returns false changes nothing here.
void CTopControls::OnLoadReferenceImage()
{
    measuringSectionsLog(QStringLiteral("MeasuringModule::CTopControls::OnLoadReferenceImage()"));
    // A new reference image replaces the one shown at once.
    if (m_pView->LoadReferenceImage() && m_bShowReference)
        emit SigUpdate(eUPDATE_ALL);
}

// A combo reports -1 when it has no current entry, and that value must not be stored as a profile.
// A valid index is only kept for Profile(); no update is sent.
void CTopControls::OnProfileSelected(int index)
{
    if (index < 0 || index >= m_pProfiles->count())
        return;
    measuringSectionsLog(QStringLiteral("MeasuringModule::OnProfileSelected() -> Index: %1").arg(index));
    m_iProfile = index;
}

// ---------------------------------------------------------------------------------------

CPageControls::CPageControls(QWidget *parent) : GUI::CGlobalSectionFrame(parent)
{
    auto *row = new QHBoxLayout(this);
    // The stretch takes the free width and pushes the button to the right edge.
    row->addStretch(1);
    // The click is not connected here: the module fetches the button through CloseButton() and
    // joins it to its own OnClose.
    m_pClose = new GUI::CPushButton(QIcon::fromTheme(QStringLiteral("ProgramQuit")), tr("Schließen"), this);
    m_pClose->setObjectName(QStringLiteral("MM_Close"));
    row->addWidget(m_pClose);
}

} // namespace MeasuringModule
