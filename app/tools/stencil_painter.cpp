// The stencil painter window: its controls around the working view and the overview, the
// commands behind them and its keyboard shortcuts, the two pictures it renders, and the
// export and import of correction files.

#include "tools/stencil_painter.h"

#include "core/engine_state.h"
#include "core/stencils.h"
#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/message_helpers.h"
#include "foundation/GUI/metrics.h"
#include "foundation/GUI/opacity_widgets.h"
#include "foundation/GUI/push_buttons.h"
#include "foundation/GUI/section_frames.h"
#include "foundation/GUI/sliders.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/Helper/maths_and_geometry.h"
#include "foundation/desktop_queries.h"
#include "foundation/file_dialog_memory.h"
#include "foundation/hdr_slider.h"
#include "foundation/main_window_hooks.h"
#include "foundation/progress_service.h"
#include "foundation/save_file_dialog.h"
#include "foundation/shortcut_manager.h"
#include "tools/stencil_file.h"
#include "tools/stencil_label.h"
#include "tools/stencil_radar_label.h"
#include "views/display_conversion.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <vector>

namespace
{

// The id under which OnRecalcAll registers its progress step and then reports on it; both calls
// have to name the same one.
constexpr uint32_t kStencilRecalcStep = 19;

// Positions in m_apShortcuts. The twelve move keys follow from eSTENCIL_FIRST_MOVE, which is 9, so
// they take slots 9 to 20 in the order variant * 4 + direction. A new action has to go before
// eSTENCIL_FIRST_MOVE; UpdateShortcuts lets it through under the editing condition unless it is
// named there.
enum EStencilShortcut {
    eSTENCIL_ZOOM_IN = 0,
    eSTENCIL_ZOOM_OUT,
    eSTENCIL_ENABLE,
    eSTENCIL_NEW,
    eSTENCIL_DELETE,
    eSTENCIL_SIZE_PLUS,
    eSTENCIL_SIZE_MINUS,
    eSTENCIL_SELECT_PREVIOUS,
    eSTENCIL_SELECT_NEXT,
    eSTENCIL_FIRST_MOVE
};

// The flush brings each line out at once even when stdout is a pipe or a file and would otherwise
// be held back in a buffer.
void stencilPainterLog(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// The parent owns the button. An icon the theme does not have leaves the button with an empty
// icon; the fixed size keeps its place in the row either way.
GUI::CPushButton *stencilIconButton(QWidget *parent, const char *name, const char *icon, const QString &tooltip,
                                    int width, int height, bool checkable)
{
    auto *button = new GUI::CPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon::fromTheme(QLatin1String(icon), QIcon()));
    button->setToolTip(GUI::ToolTipHtml(tooltip));
    button->setFixedSize(width, height);
    button->setCheckable(checkable);
    return button;
}

// The same set-up for a button whose opacity UpdateControls changes along with its group. It is a
// separate function because the two button classes are created by type, not because the steps
// differ.
GUI::COpacityPushButton *stencilOpacityButton(QWidget *parent, const char *name, const char *icon,
                                              const QString &tooltip, int width, int height, bool checkable)
{
    auto *button = new GUI::COpacityPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon::fromTheme(QLatin1String(icon), QIcon()));
    button->setToolTip(GUI::ToolTipHtml(tooltip));
    button->setFixedSize(width, height);
    button->setCheckable(checkable);
    return button;
}

// Both size sliders come from here, so they share one scale: the slider position stands for a
// radius through StencilRadiusToSlider and StencilSliderToRadius. The default position is that of
// a default-constructed SStencil, so changing the default radius there moves it here too.
GUI::CSlider *stencilSizeSlider(QWidget *parent, const char *name, const QString &tooltip, int width)
{
    auto *slider =
        new GUI::CSlider(parent, CStencilPainter::tr("Größe"), CStencilPainter::tr("-"), CStencilPainter::tr("+"));
    slider->setObjectName(QLatin1String(name));
    slider->SetGrooveGradient(QStringLiteral("stop:0 #3f3f3f, stop:1 #dfdfdf"));
    slider->setFixedWidth(width);
    slider->SetDefaultValueRel(StencilRadiusToSlider(SStencil().fRadiusRel));
    slider->SetTracking(true);
    slider->SetSingleStep(5);
    slider->setToolTip(GUI::ToolTipHtml(tooltip));
    return slider;
}

// The stretch between the two widgets takes up the spare width and holds them at the edges. The
// layout is returned without a parent; the caller hands it on with addLayout, which takes
// ownership and gives the widgets their place.
QHBoxLayout *stencilRow(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left, 0, Qt::AlignLeft);
    row->addStretch(1);
    row->addWidget(right, 0, Qt::AlignRight);
    return row;
}

} // namespace

// Linear map from a radius to a slider position between 0 and 1. A radius 0.0205 above
// kStencilMinRadius, if the maximum allows it, gives 0.0205 / 0.041 = 0.5. The outer clamp catches
// what rounding leaves beyond either end.
float StencilRadiusToSlider(float radius)
{
    // NaN needs its own test: both comparisons inside std::clamp are false for it, so it would
    // come out unchanged and reach the slider.
    const float r = std::isnan(radius) ? kStencilMinRadius : std::clamp(radius, kStencilMinRadius, kStencilMaxRadius);
    return std::clamp((r - kStencilMinRadius) / 0.041f, 0.0f, 1.0f);
}

// The inverse of StencilRadiusToSlider, with the same factor 0.041; the two have to be changed
// together, or a slider set from a radius would hand back a different one. Position 0.5 gives
// kStencilMinRadius + 0.0205. NaN counts as position 0, and the last clamp keeps rounding from
// passing the largest radius.
float StencilSliderToRadius(float t)
{
    const float position = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    return std::clamp(kStencilMinRadius + 0.041f * position, kStencilMinRadius, kStencilMaxRadius);
}

// Builds the window from left to right and top to bottom: the working view first, then the column
// of control groups. Each control is connected right after it is set up, and every widget has to
// exist before the closing Reset, which reaches all of them through Update. The keyboard shortcuts
// are not made here; CreateShortcuts adds them.
CStencilPainter::CStencilPainter(QWidget *parent) : GUI::CDialog(parent)
{
    qRegisterMetaType<CStencilPainter::EQualities>("CStencilPainter::EQualities");
    setObjectName(QStringLiteral("stencil_painter"));
    const QRect screen = Helper::GetScreenGeometry();
    // The window takes 85 percent of the screen in each direction, with fractions cut off: a 1920
    // x 1080 screen gives 1632 x 918. The size stays fixed from here on, and the overview's height
    // is derived from it.
    m_sFixedSize.iWidth = int32_t(float(screen.width()) * 0.85f);
    m_sFixedSize.iHeight = int32_t(float(screen.height()) * 0.85f);

    // Qt::CustomizeWindowHint switches off the default title bar hints, so the title and the close
    // button have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(m_sFixedSize.iWidth, m_sFixedSize.iHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowTitle(tr("Stencil Painter"));

    // Sizes below are written unscaled and passed through S. Without scaling, column is 40 + 4 *
    // 76 = 344 and inner is 344 - 20 = 324, the width left for the contents of a group. Two
    // buttons of 76 then fit in a row with room between them.
    const auto S = [](int n) { return GUI::ScaledSize(n, 1.0f); };
    const int column = S(40) + 4 * S(76);
    const int inner = column - S(20);

    auto *top = new QHBoxLayout(this);
    top->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *viewColumn = new QVBoxLayout;
    // The stretch factor gives the view all the width that the fixed control column and the narrow
    // gap leave over.
    top->addLayout(viewColumn, 1);
    top->addSpacerItem(new QSpacerItem(3, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));
    auto *controls = new QVBoxLayout;
    top->addLayout(controls);

    m_pStencilLabel = new CStencilLabel(this);
    m_pStencilLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    viewColumn->addWidget(m_pStencilLabel);
    connect(m_pStencilLabel, &CStencilLabel::SigUpdate, this, &CStencilPainter::OnUpdate);
    // A direct connection has the slot finished when the label's emit returns, so
    // m_bNewStencilMode already holds the new state for whatever the label does next.
    // SigCreatePixmap is connected the same way, so that the picture is marked as outdated before
    // a following refresh.
    connect(m_pStencilLabel, &CStencilLabel::SigSetNewStencil, this, &CStencilPainter::OnSetNewStencil,
            Qt::DirectConnection);
    connect(m_pStencilLabel, &CStencilLabel::SigToggleBestMatch, this, &CStencilPainter::OnToggleBestMatch);
    connect(m_pStencilLabel, &CStencilLabel::SigCreatePixmap, this, &CStencilPainter::OnCreatePixmap,
            Qt::DirectConnection);

    // ---- Allgemeine Elemente
    auto *general = new QGroupBox(tr("Allgemeine Elemente"), this);
    general->setFixedWidth(column);
    auto *generalLayout = new QVBoxLayout(general);
    m_pRadarLabel = new CStencilPainterRadarLabel(this);
    // The overview gets the proportions of the whole window: for inner 324 and a window of 1632 x
    // 918 the height is 324 * 918 / 1632 = 182.25, rounded to 182. The std::max keeps a width of 0
    // from becoming a division by zero.
    m_pRadarLabel->setFixedSize(
        inner, Helper::Round(float(inner) * float(m_sFixedSize.iHeight) / float(std::max(m_sFixedSize.iWidth, 1))));
    generalLayout->addWidget(m_pRadarLabel, 0, Qt::AlignTop);
    // The overview drives the working view directly, without passing through the painter. The
    // destructor therefore has to cut this pair of connections separately.
    connect(m_pRadarLabel, &CStencilPainterRadarLabel::SigSetZoomCenter, m_pStencilLabel,
            &CStencilLabel::OnSetZoomCenter);
    connect(m_pRadarLabel, &CStencilPainterRadarLabel::SigWheel, m_pStencilLabel, &CStencilLabel::OnWheel);

    m_pZoomSlider = new GUI::CSlider(general, tr("Zoom"), tr("-"), tr("+"));
    m_pZoomSlider->setObjectName(QStringLiteral("m_pZoomSlider"));
    m_pZoomSlider->SetDefaultValueRel(0.0f);
    m_pZoomSlider->SetTracking(true);
    m_pZoomSlider->setToolTip(GUI::ToolTipHtml(tr("tooltip Stencil Window Zoom")));
    generalLayout->addWidget(m_pZoomSlider);
    connect(m_pZoomSlider, &GUI::CSlider::SigValueChanged, this, &CStencilPainter::OnZoomUpdated);
    generalLayout->addSpacing(20);

    m_pShowVariationButton = stencilIconButton(general, "m_pShowVariationButton", "StencilShowVariation",
                                               tr("tooltip Stencil Window Show Variation"), S(34), S(34), true);
    m_pVariationSlider = new HDRSlider(general, tr("-"), tr("+"));
    m_pVariationSlider->setObjectName(QStringLiteral("m_pVariationSlider"));
    m_pVariationSlider->SetGrooveGradient(QStringLiteral("stop:0 #3f3f3f, stop:1 #dfdfdf"));
    m_pVariationSlider->setFixedWidth(inner - 2 * S(34));
    m_pVariationSlider->SetSpinBoxVisible(false);
    // The middle position is the same 0.5 that Reset gives m_fVariationIntensity; the slider's
    // default and the reset value should stay equal.
    m_pVariationSlider->SetDefaultValueRel(0.5f);
    m_pVariationSlider->InitRelativeValue(0.5f);
    m_pVariationSlider->setToolTip(GUI::ToolTipHtml(tr("tooltip Stencil Window Variation Intensity")));
    generalLayout->addLayout(stencilRow(m_pShowVariationButton, m_pVariationSlider));
    connect(m_pShowVariationButton, &QPushButton::toggled, this, &CStencilPainter::OnEnableVariation);
    connect(m_pVariationSlider, &HDRSlider::valueUpdated, this, &CStencilPainter::OnVariationIntensityUpdated);
    generalLayout->addSpacing(4);

    m_pStencilActiveButton = stencilIconButton(general, "m_pStencilActiveButton", "StencilActive",
                                               tr("tooltip Stencil Window Stencil Active"), S(76), S(34), true);
    m_pShowSourcesButton = stencilIconButton(general, "m_pShowSourcesButton", "StencilShowSources",
                                             tr("tooltip Stencil Window Show Sources"), S(76), S(34), true);
    generalLayout->addLayout(stencilRow(m_pStencilActiveButton, m_pShowSourcesButton));
    connect(m_pStencilActiveButton, &QPushButton::toggled, this, &CStencilPainter::OnEnableStencils);
    connect(m_pShowSourcesButton, &QPushButton::toggled, this, &CStencilPainter::OnShowSources);
    controls->addWidget(general, 0, Qt::AlignTop);

    // ---- Stencil Parameter
    m_pParameterGroup = new GUI::COpacityGroupBox(this);
    m_pParameterGroup->setTitle(tr("Stencil Parameter"));
    m_pParameterGroup->setFixedWidth(column);
    auto *parameterLayout = new QVBoxLayout(m_pParameterGroup);
    m_pQualityComboBox = new GUI::CComboBox(m_pParameterGroup);
    m_pQualityComboBox->setObjectName(QStringLiteral("m_pQualityComboBox"));
    m_pQualityComboBox->setToolTip(GUI::ToolTipHtml(tr("tooltip Stencil Window Qualities")));
    m_pQualityComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    m_pQualityComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pQualityComboBox->setMaxVisibleItems(5);
    const QString qualities[] = {tr("StencilQualityFast"), tr("StencilQualityGood"), tr("StencilQualityExcellent"),
                                 tr("StencilQualityWiderange"), tr("StencilQualityUltrawiderange")};
    // The position of an entry equals the number of its EQualities value. UpdateControls depends
    // on this when it turns m_eQuality into an index, while OnQualitySelected goes the other way
    // through the item data. Reordering the names without the enumeration would show the wrong
    // entry.
    for (int level = 0; level < 5; ++level)
        m_pQualityComboBox->addItem(QIcon(), qualities[level], QVariant::fromValue(EQualities(level)));
    parameterLayout->addWidget(m_pQualityComboBox);
    // Connected after the entries are in: adding the first one to an empty combo box makes it
    // current and emits currentIndexChanged, which would otherwise overwrite m_eQuality through
    // OnQualitySelected.
    connect(m_pQualityComboBox, &QComboBox::currentIndexChanged, this, &CStencilPainter::OnQualitySelected);
    controls->addWidget(m_pParameterGroup, 0, Qt::AlignTop);

    // ---- the corrections
    m_pStencilsGroup = new GUI::COpacityGroupBox(this);
    m_pStencilsGroup->setObjectName(QStringLiteral("m_pStencilsGroup"));
    // Stands until the first UpdateControls, which writes the title with the number of corrections
    // in use.
    m_pStencilsGroup->setTitle(QStringLiteral("Placeholder"));
    m_pStencilsGroup->setFixedWidth(column);
    auto *stencilsLayout = new QVBoxLayout(m_pStencilsGroup);
    m_pNewStencilButton = stencilOpacityButton(m_pStencilsGroup, "m_pNewStencilButton", "StencilNew",
                                               tr("tooltip Stencil Window New Stencil"), S(34), S(34), true);
    m_pNewSizeSlider = stencilSizeSlider(m_pStencilsGroup, "m_pNewSizeSlider",
                                         tr("tooltip Stencil Window New Stencil Size"), inner - 2 * S(34));
    stencilsLayout->addLayout(stencilRow(m_pNewStencilButton, m_pNewSizeSlider));
    // Connected to toggled, not clicked, so that the button being set by the program also reaches
    // OnNewStencil. OnSetNewStencil counts on that for its refresh.
    connect(m_pNewStencilButton, &QPushButton::toggled, this, &CStencilPainter::OnNewStencil);
    connect(m_pNewSizeSlider, &GUI::CSlider::SigValueChanged, this, &CStencilPainter::OnNewSizeUpdated);
    m_pRecalcAllButton = stencilOpacityButton(m_pStencilsGroup, "m_pRecalcAllButton", "StencilRecalcAll",
                                              tr("tooltip Stencil Window Recalc All"), S(76), S(34), false);
    m_pDeleteAllButton = stencilOpacityButton(m_pStencilsGroup, "m_pDeleteAllButton", "StencilDeleteAll",
                                              tr("tooltip Stencil Window Delete All"), S(76), S(34), false);
    stencilsLayout->addLayout(stencilRow(m_pRecalcAllButton, m_pDeleteAllButton));
    connect(m_pRecalcAllButton, &QPushButton::clicked, this, &CStencilPainter::OnRecalcAll);
    connect(m_pDeleteAllButton, &QPushButton::clicked, this, &CStencilPainter::OnDeleteAll);
    controls->addWidget(m_pStencilsGroup, 0, Qt::AlignTop);

    // ---- Selektierter Bereich
    m_pSelectionGroup = new GUI::COpacityGroupBox(this);
    m_pSelectionGroup->setTitle(tr("Selektierter Bereich"));
    m_pSelectionGroup->setFixedWidth(column);
    auto *selectionLayout = new QVBoxLayout(m_pSelectionGroup);
    m_pSizeSlider =
        stencilSizeSlider(m_pSelectionGroup, "m_pSizeSlider", tr("tooltip Stencil Window Stencil Size"), inner);
    selectionLayout->addWidget(m_pSizeSlider, 0, Qt::AlignHCenter);
    // The two signals split the work: a changing value only resizes the disk, and the end of the
    // operation runs the search for a source and sorts the slots.
    connect(m_pSizeSlider, &GUI::CSlider::SigValueChanged, this, &CStencilPainter::OnSizeUpdated);
    connect(m_pSizeSlider, &GUI::CSlider::SigControlFinished, this, &CStencilPainter::OnSizeUpdateFinished);
    m_pBestMatchButton = stencilOpacityButton(m_pSelectionGroup, "m_pBestMatchButton", "StencilBestMatch",
                                              tr("tooltip Stencil Window Best Match"), S(76), S(34), false);
    m_pDeleteButton = stencilOpacityButton(m_pSelectionGroup, "m_pDeleteButton", "StencilDelete",
                                           tr("tooltip Stencil Window Delete"), S(76), S(34), false);
    selectionLayout->addLayout(stencilRow(m_pBestMatchButton, m_pDeleteButton));
    connect(m_pBestMatchButton, &QPushButton::clicked, this, &CStencilPainter::OnBestMatch);
    connect(m_pDeleteButton, &QPushButton::clicked, this, &CStencilPainter::OnDeleteSelected);
    controls->addWidget(m_pSelectionGroup, 0, Qt::AlignTop);

    // The expanding spacer pushes the exchange group and the finish button to the bottom of the
    // column, and its fixed width keeps the column from getting narrower than inner.
    controls->addSpacerItem(new QSpacerItem(inner, 0, QSizePolicy::Fixed, QSizePolicy::Expanding));

    // ---- Datenaustausch
    auto *exchange = new QGroupBox(tr("Datenaustausch"), this);
    exchange->setFixedWidth(column);
    auto *exchangeLayout = new QHBoxLayout(exchange);
    m_pExportButton =
        new GUI::CPushButton(QIcon::fromTheme(QStringLiteral("Stencil_Export"), QIcon()), tr("Export"), exchange);
    m_pImportButton =
        new GUI::CPushButton(QIcon::fromTheme(QStringLiteral("Stencil_Import"), QIcon()), tr("Import"), exchange);
    m_pExportButton->setObjectName(QStringLiteral("m_pExportButton"));
    m_pImportButton->setObjectName(QStringLiteral("m_pImportButton"));
    m_pExportButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Stencil Window Export")));
    m_pImportButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Stencil Window Import")));
    for (GUI::CPushButton *button : {m_pExportButton, m_pImportButton}) {
        button->setFixedHeight(S(34));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    exchangeLayout->addWidget(m_pExportButton);
    exchangeLayout->addSpacing(20);
    exchangeLayout->addWidget(m_pImportButton);
    connect(m_pExportButton, &QPushButton::clicked, this, &CStencilPainter::OnExport);
    connect(m_pImportButton, &QPushButton::clicked, this, &CStencilPainter::OnImport);
    controls->addWidget(exchange, 0, Qt::AlignTop);

    auto *frame = new GUI::CGlobalSectionFrame(this);
    frame->setFixedWidth(column);
    auto *frameLayout = new QHBoxLayout(frame);
    m_pFinishButton = new QPushButton(tr("Beenden"), frame);
    m_pFinishButton->setObjectName(QStringLiteral("m_pFinishButton"));
    m_pFinishButton->setFixedSize(inner, S(34));
    m_pFinishButton->setToolTip(GUI::ToolTipHtml(tr("tooltip Stencil Window Finish")));
    // Without main window hooks the button keeps its ordinary style.
    if (g_MainWindowHooks)
        g_MainWindowHooks->SetGreenButtonStyle(m_pFinishButton);
    frameLayout->addWidget(m_pFinishButton, 0, Qt::AlignHCenter);
    connect(m_pFinishButton, &QPushButton::clicked, this, &CStencilPainter::OnFinish);
    controls->addWidget(frame, 0, Qt::AlignBottom);

    // Has to stay last: it sets check states and calls Update, which touches every control made
    // above.
    Reset();
}

CStencilPainter::~CStencilPainter()
{
    // The views outlive this part of the window while Qt deletes the children: nothing
    // they report may reach the painter's slots any more.
    m_pStencilLabel->disconnect(this);
    // The overview's signals go to the working view, not to the painter, so the line above does
    // not cover them.
    m_pRadarLabel->disconnect(m_pStencilLabel);
    FreeBuffers();
}

// ---- the set as the rest of the program sees it

unsigned CStencilPainter::GetStencilCount() const
{
    return m_pStencilLabel->CountStencils();
}

// Gives back a copy, so a caller cannot change the set through it. The sign is tested before the
// conversion, since -1 would turn into a huge unsigned number; an index out of range or a slot not
// in use gives a default SStencil.
SStencil CStencilPainter::GetStencil(int index) const
{
    const CStencilItem *item = index >= 0 ? m_pStencilLabel->Item(unsigned(index)) : nullptr;
    return item && item->m_bInUse ? item->m_sStencil : SStencil();
}

// Reads slots 0 to n-1 and so depends on the corrections in use filling them without a gap. With a
// free slot in between, the result would hold a default entry for it and could miss the correction
// at the end.
std::vector<SStencil> CStencilPainter::GetStencils() const
{
    std::vector<SStencil> stencils;
    const unsigned count = std::min(GetStencilCount(), eMAX_STENCILS);
    for (unsigned k = 0; k < count; ++k)
        stencils.push_back(GetStencil(int(k)));
    return stencils;
}

// Writes the slot and marks it as in use, and nothing more. Filling the slots without a gap,
// keeping them in order of radius, asking for a new picture and calling Update are left to the
// caller; ImportStencils shows the sequence. An index past the last slot is ignored.
void CStencilPainter::SetStencil(unsigned index, const SStencil &stencil)
{
    CStencilItem *item = m_pStencilLabel->Item(index);
    if (!item)
        return;
    item->m_sStencil = stencil;
    item->m_bInUse = true;
}

const SStencilList &CStencilPainter::GetStencilList()
{
    return m_pStencilLabel->BuildStencilList();
}

// Corrects the given image in place, whatever m_bStencilsEnabled says: that switch affects the
// painter's own picture. As input and output are the same memory, the order of the list matters,
// because a source disk lying over an earlier destination copies pixels already corrected. With an
// empty list the image is left alone.
void CStencilPainter::ApplyStencils(uint16_t *image, int width, int height)
{
    // Each correction copies pixels as the ones before it left them.
    const SStencilList &list = GetStencilList();
    if (list.count > 0)
        MP_ApplyStencils(list.count, list.dstX, list.dstY, list.radius, list.srcX, list.srcY, width, height, image,
                         image);
}

// Brings the set, the new-correction template and the view switches back to their starting state.
// m_eQuality is not among them and keeps the user's choice. The members are set before Update,
// since Update copies them into the controls.
void CStencilPainter::Reset()
{
    m_pStencilLabel->ResetStencils();
    m_fVariationIntensity = 0.5f;
    m_sNewStencil = SStencil();
    m_bVariation = false;
    m_bStencilsEnabled = true;
    m_bShowSources = false;
    GUI::SetChecked(m_pShowVariationButton, false, false);
    GUI::SetChecked(m_pShowSourcesButton, false, false);
    GUI::SetChecked(m_pStencilActiveButton, true, false);
    m_pStencilLabel->Init();
    // Marks the picture as outdated without rendering it; the work happens when GetPixmap is
    // called next.
    m_bCreatePixmap = true;
    m_bNewStencilMode = false;
    GUI::SetChecked(m_pNewStencilButton, false, true);
    Update();
}

// ---- showing

bool CStencilPainter::Show(const uint16_t *image, int width, int height)
{
    // Runs the dialog until it is closed. The painter reads the pixels through m_sImage for that
    // whole time, so the caller has to keep the image alive and unchanged until this returns. The
    // result is false for a null image, an empty size or buffers that could not be had, and when
    // the dialog reports eCONTROLLED_CLOSED.
    bool result = false;
    // The comma expression allocates first and then asks whether there is a buffer. The
    // short-circuit keeps AllocateBuffers from running with a size of zero or less, which its
    // unsigned arithmetic could not handle.
    if (image && width > 0 && height > 0 && (AllocateBuffers(width, height), m_cRGB48Buffer.ElementCount() > 0)) {
        m_sImage = SImage{image, width, height};
        result = GUI::CDialog::Show() != GUI::CDialog::eCONTROLLED_CLOSED;
    }
    // Reached on every path, so buffers do not outlive the showing, whether the window was shown
    // or not.
    FreeBuffers();
    // The caller's image is gone once it has its answer; so is what the searches kept of it.
    m_sImage = SImage();
    MP_StencilReleaseSearchPlanes();
    std::printf("CStencilPainter::Show() -> Return value: %d\n", result ? 1 : 0);
    std::fflush(stdout);
    return result;
}

void CStencilPainter::AllocateBuffers(int width, int height)
{
    FreeBuffers();
    // Counted in 64 bits because the buffers take an unsigned element count, and the RGB buffer
    // needs three elements for a pixel. An image of 40000 x 40000 has 1,600,000,000 pixels and
    // needs 4,800,000,000 elements, more than the 4,294,967,295 that fit, so it is turned down
    // before the narrowing cast.
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    // A picture whose buffers cannot be had leaves both empty, and the window is not shown.
    if (pixels * 3u > std::numeric_limits<unsigned>::max())
        return;
    try {
        m_cRGB48Buffer.tCreate(unsigned(pixels * 3u), Helper::eCP_ON_CREATE);
        m_cARGB32Buffer.tCreate(unsigned(pixels), Helper::eCP_ON_CREATE);
    } catch (const std::bad_alloc &) {
        // The first buffer may already exist when the second one fails. Freeing both gives Show
        // the empty RGB buffer by which it recognises the failure.
        FreeBuffers();
        return;
    }
    // Fresh objects for each showing drop the previous image's pictures; GetPixmap returns null as
    // long as either is absent.
    for (auto &pixmap : m_apPixmaps)
        pixmap = std::make_unique<CThreadSafePixmap>();
}

// The order matters: each QImage in m_aPixmapImages points into the ARGB buffer without owning the
// memory, so the images are dropped before that buffer goes. It also runs with nothing allocated,
// as at the start of AllocateBuffers.
void CStencilPainter::FreeBuffers()
{
    for (auto &pixmap : m_apPixmaps)
        pixmap.reset();
    for (QImage &image : m_aPixmapImages)
        image = QImage();
    m_cRGB48Buffer.Destroy();
    m_cARGB32Buffer.Destroy();
}

// Index 0 is the picture with corrections and variation, index 1 the unchanged image. Both are
// brought up to date in one pass whichever is asked for, and rendered at full image size, so
// zooming needs no new picture. The pointer belongs to the painter and ends with FreeBuffers. Null
// comes back outside a showing, or when a buffer is too small for the image.
QPixmap *CStencilPainter::GetPixmap(unsigned index)
{
    if (index >= 2 || !m_sImage.IsValid() || !m_apPixmaps[0] || !m_apPixmaps[1])
        return nullptr;
    const size_t pixels = size_t(m_sImage.iWidth) * size_t(m_sImage.iHeight);
    quint16 *rgb = m_cRGB48Buffer.HandleClearPolicy();
    quint32 *argb = m_cARGB32Buffer.HandleClearPolicy();
    if (!rgb || !argb || m_cRGB48Buffer.ElementCount() < pixels * 3 || m_cARGB32Buffer.ElementCount() < pixels)
        return nullptr;
    const int w = m_sImage.iWidth, h = m_sImage.iHeight;
    for (unsigned i = 0; i < 2; ++i) {
        // The unchanged image's picture is made once per showing: no edit changes it.
        if (!m_apPixmaps[i]->m_Pixmap.isNull() && (!m_bCreatePixmap || i == 1))
            continue;
        // Each pixel has three 16-bit channels, hence 6 bytes: 4000 x 3000 pixels are 72,000,000
        // bytes. Working on this copy keeps the caller's image unchanged, which the corrections
        // below still need as their source.
        std::memcpy(rgb, m_sImage.pData, pixels * 6);
        if (i == 0) {
            if (m_bStencilsEnabled && !m_pStencilLabel->IsShowingUncorrected()) {
                // Read from the unchanged image: the view shows each correction on the original.
                const SStencilList &list = m_pStencilLabel->BuildStencilList();
                MP_ApplyStencils(list.count, list.dstX, list.dstY, list.radius, list.srcX, list.srcY, w, h, rgb,
                                 m_sImage.pData);
            }
            // Comes after the corrections and works in place, so the variation picture shows the
            // corrected image.
            if (m_bVariation)
                MP_CalcStencilVariation(m_fVariationIntensity, w, h, rgb, rgb);
        }
        MP_UI_ConvertRGB48ToARGB32(w, h, rgb, argb);
        // This constructor wraps the ARGB memory and does not copy it. After the loop's second
        // turn both images refer to the same pixels, so a QImage here is good only until the next
        // conversion; the pixmap is what lasts.
        m_aPixmapImages[i] = QImage(reinterpret_cast<uchar *>(argb), w, h, 4 * w, QImage::Format_ARGB32);
        m_apPixmaps[i]->SetImage(&m_aPixmapImages[i]); // converted at once: the buffer serves the next picture
    }
    // Cleared once both pictures are done. The early returns above leave the flag standing, so a
    // request made while nothing can be rendered is still met later.
    m_bCreatePixmap = false;
    return &m_apPixmaps[index]->m_Pixmap;
}

// Starts each showing with a fresh view and a fresh picture but keeps the corrections, unlike
// Reset. The zoom slider's default is read after InitZoom, so that it matches the zoom the window
// opens with; Update then carries everything into the controls.
void CStencilPainter::showEvent(QShowEvent *event)
{
    // The views take their sizes first: the zoom on showing depends on them.
    if (layout())
        layout()->activate();
    m_pStencilLabel->Init();
    m_bCreatePixmap = true;
    m_bNewStencilMode = false;
    GUI::SetChecked(m_pNewStencilButton, false, true);
    m_pStencilLabel->InitZoom();
    m_pZoomSlider->SetDefaultValueRel(m_pStencilLabel->GetZoomSliderPos());
    Update();
    setFocus();
    GUI::CDialog::showEvent(event);
}

void CStencilPainter::enterEvent(QEnterEvent *event)
{
    // Update passes this on to UpdateShortcuts, which opens the shortcuts that need the mouse over
    // the window.
    m_bMouseInside = true;
    Update();
    GUI::CDialog::enterEvent(event);
}

void CStencilPainter::leaveEvent(QEvent *event)
{
    // Moving onto a child or a popup does not count as leaving.
    if (!frameGeometry().contains(QCursor::pos())) {
        // From here all shortcuts except the two for zooming stay silent until the mouse comes
        // back.
        m_bMouseInside = false;
        Update();
    }
    GUI::CDialog::leaveEvent(event);
}

// ---- the common refresh

void CStencilPainter::Update()
{
    // The layout is worked out before anything is drawn from it, and the corrections are held
    // inside the image before the controls read their values. The update calls merely schedule
    // painting. A change that affects the rendered picture also needs m_bCreatePixmap, which is
    // not set here.
    m_pStencilLabel->UpdateLayout();
    m_pStencilLabel->NormaliseAll();
    m_pStencilLabel->update();
    m_pRadarLabel->UpdateLayout();
    m_pRadarLabel->update();
    UpdateControls();
}

// Copies the state into the controls, one way. The slots of several of these controls end in
// Update and so lead back here; a setter that reported its value as a user's change would enter
// this function again.
void CStencilPainter::UpdateControls()
{
    const unsigned count = m_pStencilLabel->CountStencils();
    const bool editable = m_pStencilLabel->IsEditable();
    const unsigned selected = m_pStencilLabel->GetSelectedIndex();
    // At most one of the two size sliders becomes active: placing a new correction goes before the
    // selection, and when the view is not editable all four stay off.
    bool newSize = false, size = false, remove = false, bestMatch = false;
    if (editable) {
        if (m_bNewStencilMode) {
            newSize = true;
        } else if (selected < eMAX_STENCILS) {
            const SStencil &stencil = m_pStencilLabel->GetStencil(selected);
            m_pSizeSlider->SetRelativeValue(StencilRadiusToSlider(stencil.fRadiusRel), true);
            size = remove = true;
            // Offered when the correction's search is off, since the button's effect is to switch
            // it on and run it.
            bestMatch = !stencil.bFindBestMatch;
        }
    }
    m_pNewStencilButton->setEnabled(editable && count < eMAX_STENCILS);
    m_pNewSizeSlider->SetEnabled(newSize);
    m_pSizeSlider->SetEnabled(size);
    m_pDeleteButton->setEnabled(remove);
    m_pBestMatchButton->setEnabled(bestMatch);

    // Dimmed while the smallest disk would be under 6 pixels on screen.
    const float opacity = editable ? 1.0f : 0.25f;
    for (GUI::COpacityGroupBox *group : {m_pParameterGroup, m_pStencilsGroup, m_pSelectionGroup})
        group->SetOpacity(opacity);
    // The dimming is a matter of looks and is separate from being enabled: the buttons for
    // recalculating and deleting all corrections depend on the count alone and still work while
    // dimmed.
    for (GUI::COpacityPushButton *button :
         {m_pNewStencilButton, m_pBestMatchButton, m_pDeleteButton, m_pRecalcAllButton, m_pDeleteAllButton})
        button->SetOpacity(opacity);
    m_pNewSizeSlider->SetOpacity(opacity);
    m_pSizeSlider->SetOpacity(opacity);

    m_pZoomSlider->SetRelativeValue(m_pStencilLabel->GetZoomSliderPos(), true);
    m_pVariationSlider->SetEnabledQuiet(m_bVariation);
    m_pVariationSlider->SetRelativeValue(m_fVariationIntensity);
    // With 12 corrections in use the title ends in "( 12/500 )".
    m_pStencilsGroup->setTitle(tr("Korrektureinheiten") + QStringLiteral("  ") +
                               QString::asprintf("( %i/%i )", int(count), int(eMAX_STENCILS)));
    m_pNewSizeSlider->SetRelativeValue(StencilRadiusToSlider(m_sNewStencil.fRadiusRel), true);
    m_pRecalcAllButton->setEnabled(count > 0);
    m_pDeleteAllButton->setEnabled(count > 0);
    m_pExportButton->setEnabled(count > 0);
    m_pImportButton->setEnabled(true);
    m_pQualityComboBox->SetCurrentIndex(int(m_eQuality), true);
    UpdateShortcuts();
}

void CStencilPainter::UpdateShortcuts()
{
    // Update also runs before CreateShortcuts, for the first time from the constructor, when there
    // is nothing to switch yet.
    if (!m_bShortcutsCreated)
        return;
    const bool editing = m_bMouseInside && m_pStencilLabel->IsEditable();
    for (int i = 0; i < kSTENCIL_SHORTCUTS; ++i) {
        QShortcut *shortcut = m_apShortcuts[size_t(i)];
        if (!shortcut)
            continue; // an action without a key
        // Three classes: zooming works at any time, switching the corrections on or off needs the
        // mouse over the window, and the others need an editable view as well.
        const bool on = i == eSTENCIL_ZOOM_IN || i == eSTENCIL_ZOOM_OUT ? true
                        : i == eSTENCIL_ENABLE                          ? m_bMouseInside
                                                                        : editing;
        // Blocking the signals leaves the shortcut in place with its key; what is held back is the
        // activated signal, and with it the action.
        shortcut->blockSignals(!on);
    }
}

// Without a manager the window simply has no shortcuts. Otherwise each one is stored at its
// EStencilShortcut position, where UpdateShortcuts finds it.
void CStencilPainter::CreateShortcuts(CShortcutManager *manager)
{
    if (!manager)
        return;
    manager->SetCategory(QStringLiteral("StencilPainter"));
    // Stores the result even when it is null, which marks an action without a key. A new shortcut
    // starts blocked, so none can act before UpdateShortcuts has looked at the window's state.
    const auto create = [&](int slot, const char *action, int variant, auto &&effect) {
        QShortcut *shortcut = manager->CreateShortcut(this, QLatin1String(action), variant);
        m_apShortcuts[size_t(slot)] = shortcut;
        if (!shortcut)
            return;
        shortcut->blockSignals(true);
        connect(shortcut, &QShortcut::activated, this, effect);
    };
    create(eSTENCIL_ZOOM_IN, "zoomIn", 0, [this] { m_pStencilLabel->OnZoomIn(); });
    create(eSTENCIL_ZOOM_OUT, "zoomOut", 0, [this] { m_pStencilLabel->OnZoomOut(); });
    // Going through click() ties the key to the button: a disabled button ignores it, so the rules
    // in UpdateControls hold for the keyboard too. For deletion the key thereby also leads to the
    // same question as the button.
    create(eSTENCIL_ENABLE, "enableStencils", 0, [this] { m_pStencilActiveButton->click(); });
    create(eSTENCIL_NEW, "newStencil", 0, [this] { m_pNewStencilButton->click(); });
    create(eSTENCIL_DELETE, "deleteSelected", 0, [this] { m_pDeleteButton->click(); });
    create(eSTENCIL_SIZE_PLUS, "sizePlus", 0, [this] { OnSizePlus(); });
    create(eSTENCIL_SIZE_MINUS, "sizeMinus", 0, [this] { OnSizeMinus(); });
    create(eSTENCIL_SELECT_PREVIOUS, "selectPrevious", 0, [this] { OnSelectOther(0); });
    create(eSTENCIL_SELECT_NEXT, "selectNext", 0, [this] { OnSelectOther(1); });
    const char *moves[4] = {"moveLeft", "moveRight", "moveUp", "moveDown"};
    for (int variant = 0; variant < 3; ++variant)
        for (int direction = 0; direction < 4; ++direction) {
            // OnMoveStencil takes this number apart again. The third variant of "moveUp" is 2 * 4
            // + 2 = 10, stored at slot 9 + 10 = 19; there 10 % 4 = 2 means up and 10 / 4 = 2 picks
            // the step of 10 pixels.
            const int index = variant * 4 + direction;
            create(eSTENCIL_FIRST_MOVE + index, moves[direction], variant, [this, index] { OnMoveStencil(index); });
            // Looked up again because the manager may have given no shortcut for this action.
            // Without auto-repeat a key held down moves the correction once.
            if (QShortcut *shortcut = m_apShortcuts[size_t(eSTENCIL_FIRST_MOVE + index)])
                shortcut->setAutoRepeat(false);
        }
    // Set before the call below, which would return at once otherwise.
    m_bShortcutsCreated = true;
    UpdateShortcuts();
}

// ---- slots

void CStencilPainter::OnUpdate()
{
    Update();
}

void CStencilPainter::OnSetNewStencil(bool bState)
{
    // The mode is set first, and the button follows. If its check state changes, toggled runs
    // OnNewStencil, which clears the selection when the mode is switched on and refreshes the
    // window; if the button already shows bState, nothing more happens.
    m_bNewStencilMode = bState;
    m_pNewStencilButton->setChecked(bState);
}

void CStencilPainter::OnCreatePixmap()
{
    m_bCreatePixmap = true;
}

void CStencilPainter::OnZoomUpdated()
{
    // No new picture is asked for, because the pictures are rendered at image size and the zoom
    // changes only how they are shown.
    m_pStencilLabel->SetZoomFromSlider(m_pZoomSlider->GetRelativeValue());
    Update();
}

void CStencilPainter::OnEnableVariation(bool bState)
{
    m_bVariation = bState;
    m_bCreatePixmap = true;
    Update();
}

void CStencilPainter::OnVariationIntensityUpdated()
{
    m_fVariationIntensity = m_pVariationSlider->GetRelativeValueClamped();
    m_bCreatePixmap = true;
    Update();
}

void CStencilPainter::OnEnableStencils(bool bState)
{
    m_bStencilsEnabled = bState;
    m_bCreatePixmap = true;
    Update();
}

void CStencilPainter::OnShowSources(bool bState)
{
    m_bShowSources = bState;
    m_bCreatePixmap = true;
    Update();
}

// Goes through the slots in order, which puts larger radii first, and searches each source again.
// After each one UpdateOverlapping repeats the search for corrections whose source the new
// destination covers, so one correction may be searched more than once. No sorting is needed, as
// no radius changes.
void CStencilPainter::OnRecalcAll()
{
    const unsigned count = m_pStencilLabel->CountStencils();
    if (count > 0) {
        // Lives until the end of this block, so the progress display covers the pause after the
        // last step but not the refresh below.
        HDRProgressThread progress(1, 0);
        HDRProgressThread::RegisterStep(kStencilRecalcStep);
        HDRProgressThread::SetTitle(QCoreApplication::translate("ProgressWindowTitle", "Neuberechnung"));
        QElapsedTimer clock;
        clock.start();
        unsigned handled = 0;
        // A search the user stops ends the whole command; the corrections not reached keep
        // their sources.
        for (unsigned i = 0; i < eMAX_STENCILS; ++i) {
            const CStencilItem *item = m_pStencilLabel->Item(i);
            if (!item->m_bInUse)
                continue;
            if (!m_pStencilLabel->FindBestMatch(i) || !m_pStencilLabel->UpdateOverlapping(i))
                break;
            ++handled;
            // Counts finished corrections, not slots: after 2 of 8 the bar stands at 0.25.
            HDRProgressThread::SetProgress(kStencilRecalcStep, float(handled) / float(count));
        }
        stencilPainterLog(QStringLiteral("OnRecalcAll: %1 ms").arg(clock.elapsed()));
        QThread::msleep(250); // the full bar stays in sight for a moment
    }
    Update();
}

void CStencilPainter::OnDeleteAll()
{
    if (!GUI::SecurityQuery(this, tr("Alle Korrekturen löschen"),
                            tr("Sollen alle Korrekturen wirklich gelöscht werden?"), tr("Ja"), tr("Nein")))
        return;
    m_pStencilLabel->ResetStencils();
    m_bCreatePixmap = true;
    Update();
}

// Placing and selecting exclude each other, so entering the mode drops the selection. Leaving it
// does not bring the old selection back.
void CStencilPainter::OnNewStencil(bool bState)
{
    if (bState)
        m_pStencilLabel->ClearSelection();
    m_bNewStencilMode = bState;
    Update();
}

void CStencilPainter::OnNewSizeUpdated()
{
    // Changes the template that the next new correction starts from; corrections already placed
    // keep their radius.
    m_sNewStencil.fRadiusRel = StencilSliderToRadius(m_pNewSizeSlider->GetRelativeValue());
    Update();
}

void CStencilPainter::OnSizeUpdated()
{
    // Runs for each change of the slider, so the search, which can take a while, is left to
    // OnSizeUpdateFinished.
    ResizeSelected(false);
    Update();
}

void CStencilPainter::OnSizeUpdateFinished()
{
    ResizeSelected(true);
    Update();
}

void CStencilPainter::OnBestMatch()
{
    BestMatchSelected(false);
    Update();
}

void CStencilPainter::OnToggleBestMatch()
{
    BestMatchSelected(true);
    Update();
}

void CStencilPainter::OnDeleteSelected()
{
    if (!GUI::SecurityQuery(this, tr("Korrektur löschen"),
                            tr("Soll die ausgewählte Korrektur wirklich gelöscht werden?"), tr("Ja"), tr("Nein")))
        return;
    m_pStencilLabel->DeleteSelected();
    Update();
}

void CStencilPainter::OnFinish()
{
    accept();
}

void CStencilPainter::OnSelectOther(int iMode)
{
    // Without a selection the index passed on is eMAX_STENCILS or more, so SelectOther has to cope
    // with a start outside the slots.
    m_pStencilLabel->SelectOther(m_pStencilLabel->GetSelectedIndex(), iMode != 0);
    Update();
}

// The index runs through four directions for each step size. Index 7 gives 7 % 4 = 3, down, and 7
// / 4 = 1, a step of 5, so the selection moves by (0, 5) image pixels. Values outside 0 to 11
// would read past the tables and are dropped.
void CStencilPainter::OnMoveStencil(int iIdx)
{
    if (iIdx < 0 || iIdx >= 12)
        return;
    // Left, right, up, down by 1, 5 or 10 image pixels.
    static constexpr int kStencilMoveSteps[3] = {1, 5, 10};
    static constexpr QPoint kStencilMoveDirections[4] = {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)};
    m_pStencilLabel->MoveSelected(kStencilMoveDirections[iIdx % 4] * kStencilMoveSteps[iIdx / 4]);
    m_bCreatePixmap = true;
    Update();
}

// One key serves both sliders without asking which applies: UpdateControls has at most one of them
// enabled, the template's while placing and the selection's otherwise.
void CStencilPainter::OnSizePlus()
{
    m_pNewSizeSlider->SingleStepPlus();
    m_pSizeSlider->SingleStepPlus();
}

void CStencilPainter::OnSizeMinus()
{
    m_pNewSizeSlider->SingleStepMinus();
    m_pSizeSlider->SingleStepMinus();
}

void CStencilPainter::OnQualitySelected(int iIdx)
{
    stencilPainterLog(QStringLiteral("CStencilPainter::OnQualitySelected(): %1").arg(iIdx));
    // Qt reports -1 when no entry is current; m_eQuality then keeps its value. A new quality
    // starts no search here, so existing corrections keep their sources until something searches
    // again.
    if (iIdx >= 0 && iIdx < m_pQualityComboBox->count())
        m_eQuality = m_pQualityComboBox->itemData(iIdx).value<EQualities>();
}

// With bSearch false the radius alone follows the slider, and the slots may be out of radius order
// for as long as the slider moves. The call with bSearch true at the end finds the source and
// restores that order.
void CStencilPainter::ResizeSelected(bool bSearch)
{
    const unsigned selected = m_pStencilLabel->GetSelectedIndex();
    if (selected >= eMAX_STENCILS)
        return;
    // A reference into the slot, not a copy. It must not be used after SortStencils, which can put
    // another correction into this slot; selected is outdated then for the same reason.
    SStencil &stencil = m_pStencilLabel->GetStencil(selected);
    stencil.fRadiusRel = StencilSliderToRadius(m_pSizeSlider->GetRelativeValue());
    // A new size switches the search on, even if the user had turned it off for this correction.
    stencil.bFindBestMatch = true;
    if (bSearch) {
        // A stopped search skips the overlapping corrections, but the sorting below still runs,
        // because the radius has changed in any case.
        if (m_pStencilLabel->FindBestMatch(selected))
            m_pStencilLabel->UpdateOverlapping(selected);
        m_pStencilLabel->SortStencils();
    }
}

// With bToggle false the search is switched on and run; with true the setting is flipped, and
// switching it off leaves the source where it is without searching. The radius stays the same, so
// the slots need no sorting.
void CStencilPainter::BestMatchSelected(bool bToggle)
{
    const unsigned selected = m_pStencilLabel->GetSelectedIndex();
    if (selected >= eMAX_STENCILS)
        return;
    SStencil &stencil = m_pStencilLabel->GetStencil(selected);
    stencil.bFindBestMatch = bToggle ? !stencil.bFindBestMatch : true;
    if (stencil.bFindBestMatch && m_pStencilLabel->FindBestMatch(selected))
        m_pStencilLabel->UpdateOverlapping(selected);
}

// ---- correction files

bool CStencilPainter::ExportStencils(const QString &path, QString *cause)
{
    // Each correction is written together with its slot number, and free slots are left out.
    std::vector<SStencilFileSlot> stencils;
    for (unsigned i = 0; i < eMAX_STENCILS; ++i)
        if (const CStencilItem *item = m_pStencilLabel->Item(i); item->m_bInUse)
            stencils.push_back(SStencilFileSlot{i, item->m_sStencil});
    return WriteStencilFile(path, stencils, cause);
}

// The file is read completely into a local list before the store is touched, so any refusal leaves
// the present corrections as they were. The result is true only after they have been replaced.
bool CStencilPainter::ImportStencils(const QString &path)
{
    std::vector<SStencilFileSlot> stencils;
    QString problem;
    // A file that is not read says why; the corrections in use stay as they are.
    const auto refuse = [&](const QString &text) {
        stencilPainterLog(QStringLiteral("CStencilPainter::OnImport() -> Not loaded: ") + path +
                          (problem.isEmpty() ? QString() : QStringLiteral(" - ") + problem));
        GUI::Critical(this, tr("Korrekturen laden"), text.arg(QDir::toNativeSeparators(path)), tr("Ok"));
        return false;
    };
    // The reader fills problem while the condition is evaluated. The lambda holds it by reference,
    // so the branches below log the text the reader has just set.
    switch (ReadStencilFile(path, &stencils, &problem)) {
    case EStencilFileRead::Unreadable:
        return refuse(tr("Die Datei konnte nicht gelesen werden, die Korrekturen wurden nicht geladen: %1"));
    case EStencilFileRead::NotForUs:
        return refuse(tr("Die Datei ist keine Korrekturdatei oder stammt aus einer neueren Programmversion, die "
                         "Korrekturen wurden nicht geladen: %1"));
    case EStencilFileRead::Damaged:
        return refuse(tr("Die Datei ist beschädigt, die Korrekturen wurden nicht geladen: %1"));
    case EStencilFileRead::NoCorrections:
        return refuse(tr("Die Datei ist unvollständig, die Korrekturen wurden nicht geladen: %1"));
    case EStencilFileRead::Loaded:
        // Slots left empty in the file close up: the searches and the project files rely on
        // the corrections filling the first slots.
        m_pStencilLabel->ResetStencils();
        // Uses the position in the list instead of the slot number from the file: entries from
        // slots 0, 3 and 7 land in 0, 1 and 2. Entries beyond the last slot are ignored by
        // SetStencil.
        for (size_t k = 0; k < stencils.size(); ++k)
            SetStencil(unsigned(k), stencils[k].sStencil);
        break;
    }
    m_bCreatePixmap = true;
    // Besides refreshing, this runs NormaliseAll, which fits the loaded corrections into the image
    // now shown; they may have been saved for one of another size.
    Update();
    return true;
}

void CStencilPainter::OnExport()
{
    stencilPainterLog(QStringLiteral("CStencilPainter::OnExport()"));
    // Exceptions are caught inside the slot because Qt does not support letting them pass through
    // its event loop.
    try {
        // The import dialog lists only correction files: a name typed without the ending gets it.
        GUI::SSaveFileDialog dialog;
        dialog.parent = this;
        dialog.caption = tr("Korrekturen speichern");
        dialog.start = GUI::GetDefaultDialogPath() + QLatin1Char('/') + tr("Meine Korrekturen");
        dialog.filters = QStringLiteral("*.%1").arg(QLatin1String(kStencilFileSuffix));
        const QString path = GUI::AskSaveFilePath(dialog);
        if (path.isEmpty())
            return;
        // Remembered as soon as a path is chosen, so the next dialog starts from it even if the
        // writing below fails.
        CFileDialogMemory::SetLastDialogPath(path, CFileDialogMemory::DefaultKey(), true);
        if (QString cause; !ExportStencils(path, &cause))
            GUI::Critical(this, tr("Korrekturen speichern"), GUI::WriteFailureText(path, cause), tr("Ok"));
    } catch (const std::exception &error) {
        GUI::ShowSystemError(error);
    }
}

void CStencilPainter::OnImport()
{
    stencilPainterLog(QStringLiteral("CStencilPainter::OnImport()"));
    try {
        // The question comes before the file dialog, and only if there is something to overwrite.
        // Declining, or cancelling the dialog afterwards, leaves the set unchanged; the actual
        // replacement happens in ImportStencils.
        if (m_pStencilLabel->CountStencils() > 0 &&
            !GUI::SecurityQuery(this, tr("Korrekturen laden"),
                                tr("Sollen bestehende Korrekturen wirklich überschrieben werden?"), tr("Ja"),
                                tr("Nein")))
            return;
        const QString filter = QStringLiteral("*.%1").arg(QLatin1String(kStencilFileSuffix));
        const QString path =
            QFileDialog::getOpenFileName(this, tr("Korrekturen laden"), GUI::GetDefaultDialogPath(), filter);
        if (path.isEmpty())
            return;
        CFileDialogMemory::SetLastDialogPath(path, CFileDialogMemory::DefaultKey(), true);
        // The result is not needed here, since ImportStencils tells the user itself why a file was
        // not loaded.
        ImportStencils(path);
    } catch (const std::exception &error) {
        GUI::ShowSystemError(error);
    }
}
