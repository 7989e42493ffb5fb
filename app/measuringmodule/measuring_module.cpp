/*
 * Builds the measuring window and keeps its sections in step. The constructor creates the image
 * view first, hands it to the sections that steer it, and joins the sections' SigUpdate to
 * OnUpdate, which logs the flags and passes them to UpdateControls. The first full refresh comes
 * from showEvent, not from the constructor. Pictures are drawn from SelectedPicture, which the
 * picture source calls, so the reference state kept by the top controls decides which picture is
 * given out.
 */
#include "measuringmodule/measuring_module.h"

#include "colormodule/color_layer_data.h"
#include "foundation/GUI/check_box.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/main_window_hooks.h"
#include "measuringmodule/measuring_sections.h"
#include "measuringmodule/measuring_views.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace
{

void measuringModuleLog(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// What the colour module's views ask of their window, answered for the measuring module:
// the one picture is the module's chosen one; there are no layers, picks or masks.
class CMeasuringPictureSource : public ColorModule::IZoomImageOwner
{
public:
    // Must do no more than store the pointer: it runs in the module's initialiser list, before the
    // section pointers are set. The module owns this object, so the pointer stays valid for as
    // long as the object lives.
    explicit CMeasuringPictureSource(const CMeasuringModule *module) : m_pModule(module) {}

    ColorModule::SImageView ModuleResult() override { return {}; }
    ColorModule::SImageView MaskSource() override { return {}; }
    ColorModule::SImageView ProgramResult() override { return m_pModule->SelectedPicture(); }
    std::vector<SColorLayerData> LayerData() const override { return {}; }
    int PickingSrcLayer() const override { return -1; }
    int PickingDstLayer() const override { return -1; }
    int OpenLayer() const override { return -1; }
    bool IsShowingModifiedMask() const override { return false; }
    QColor PickableMaskColor() const override { return QColor(0, 0, 0); }
    QColor ModifiedMaskColor() const override { return QColor(255, 255, 255); }
    bool CalcLayers(int, int) override { return false; }

private:
    const CMeasuringModule *m_pModule;
};

} // namespace

CMeasuringModule::CMeasuringModule(QWidget *parent)
    : GUI::CDialog(parent), m_pSource(std::make_unique<CMeasuringPictureSource>(this))
{
    using namespace MeasuringModule;
    setWindowTitle(tr("Messmodul"));
    setObjectName(QStringLiteral("measuring_module"));

    // Must come first, since the top and radar sections are given the view that this section
    // creates.
    m_pImageControls = new CImageControls(this, this);
    m_pTopControls = new CTopControls(m_pImageControls->Image(), this);
    m_pRadarControls = new CRadarControls(this, m_pImageControls->Image(), this);
    m_pMeasuringControls = new CMeasuringControls(this);
    m_pPageControls = new CPageControls(this);

    auto *right = new QVBoxLayout;
    right->addWidget(m_pTopControls);
    right->addWidget(m_pRadarControls);
    right->addWidget(m_pMeasuringControls, 1);
    right->addWidget(m_pPageControls);
    auto *columns = new QHBoxLayout(this);
    columns->addWidget(m_pImageControls, 1);
    columns->addLayout(right);
    m_pTopControls->setFixedWidth(GUI::ScaledSize(300, 1.0f));
    m_pRadarControls->setFixedWidth(GUI::ScaledSize(300, 1.0f));
    m_pMeasuringControls->setFixedWidth(GUI::ScaledSize(300, 1.0f));
    m_pPageControls->setFixedWidth(GUI::ScaledSize(300, 1.0f));
    resize(GUI::ScaledSize(1100, 1.0f), GUI::ScaledSize(720, 1.0f));

    connect(m_pTopControls, &CTopControls::SigUpdate, this, &CMeasuringModule::OnUpdate);
    connect(m_pImageControls, &CImageControls::SigUpdate, this, &CMeasuringModule::OnUpdate);
    connect(m_pRadarControls, &CRadarControls::SigUpdate, this, &CMeasuringModule::OnUpdate);
    connect(m_pMeasuringControls, &CMeasuringControls::SigUpdate, this, &CMeasuringModule::OnUpdate);
    connect(m_pPageControls, &CPageControls::SigUpdate, this, &CMeasuringModule::OnUpdate);
    connect(m_pPageControls->CloseButton(), &QPushButton::clicked, this, &CMeasuringModule::OnClose);
}

// The picture source is destroyed with the members, before the base class deletes the child
// widgets, so a view must not ask for a picture in its destructor.
CMeasuringModule::~CMeasuringModule() = default;

MeasuringModule::CImage *CMeasuringModule::Image() const
{
    return m_pImageControls->Image();
}

bool CMeasuringModule::IsShowingReference() const
{
    // The top controls are created after the image view. Until they exist the answer is false, so
    // a question asked during construction is not answered through a null pointer.
    return m_pTopControls && m_pTopControls->IsShowingReference();
}

ColorModule::SImageView CMeasuringModule::SelectedPicture() const
{
    if (IsShowingReference())
        return Image()->ReferenceImage();
    ColorModule::SImageView result;
    // Without hooks the view is returned as it was default-constructed. Otherwise the call returns
    // the data and fills in width and height.
    if (g_MainWindowHooks)
        result.data = g_MainWindowHooks->GetPostProcessingResult(&result.width, &result.height);
    return result;
}

void CMeasuringModule::reject()
{
    GUI::CDialog::reject();
}

// Only logs; the window stays open.
void CMeasuringModule::OnAbort()
{
    measuringModuleLog(QStringLiteral("CMeasuringModule;:OnAbort()"));
}

// Ends the dialog with the result Accepted, unlike reject(), which reports Rejected.
void CMeasuringModule::OnClose()
{
    QDialog::accept();
}

void CMeasuringModule::OnUpdate(uint flags)
{
    measuringModuleLog(QStringLiteral("CMeasuringModule;:OnUpdate(): %1").arg(flags));
    UpdateControls(flags);
}

void CMeasuringModule::UpdateControls(unsigned flags)
{
    // The scroll position is restored only on the way from disabled to enabled. Doing so on each
    // update would undo the user's own scrolling.
    if (!m_pMeasuringControls->isEnabled()) {
        m_pMeasuringControls->setEnabled(true);
        m_pMeasuringControls->RestoreScrollPosition();
    }
    m_pTopControls->setEnabled(true);
    GUI::SetChecked(m_pTopControls->ShowReferenceBox(), m_pTopControls->IsShowingReference(), true);
    measuringModuleLog(QStringLiteral("MeasuringModule::CTopControls::UpdateControls()"));
    // The view is updated before the radar section, because that section reads the view's zoom to
    // set its slider and its 1:1 button.
    Image()->Update(flags);
    m_pRadarControls->UpdateControls(flags);
    m_pPageControls->setEnabled(true);
}

// Runs each time the window is shown, so a reopened window also picks up a program result that has
// changed since.
void CMeasuringModule::showEvent(QShowEvent *event)
{
    GUI::CDialog::showEvent(event);
    // Laid out by now: the pictures are built at the sizes they are shown at.
    UpdateControls(MeasuringModule::eUPDATE_ALL);
}
