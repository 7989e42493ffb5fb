/*
 * Runs a timed benchmark in a dialog. showEvent() resets the run and starts a timer whose ticks
 * reach calcView(), which turns the clock into a run time for RunFrame(). That cuts a grey window
 * from the test picture, runs the phase's operators on it, shows it and hands the measured time to
 * CountFrame(). The sums kept there feed UpdateReport(), which rebuilds the HTML and sets
 * m_bFinished once the last phase is over. The phase follows from the clock, so a slow machine
 * gets fewer frames, not a longer run.
 */
#include "batch/benchmark_window.h"

#include "batch/benchmark_speedometer.h"

#include "foundation/program_version.h"

#include "foundation/GUI/combo_box.h"
#include "foundation/GUI/tool_tips.h"
#include "foundation/main_window_hooks.h"
#include "foundation/program_state.h"
#include "foundation/thread_safe_pixmap.h"

#include "core/color_math.h"
#include "core/engine_state.h"
#include "core/engine_timer.h"
#include "core/params.h"
#include "core/types.h"
#include "opencl/opencl_manager.h"
#include "views/display_conversion.h"

#include <QCoreApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSysInfo>
#include <QTextBrowser>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// One measured phase: the kernel to run, the picture column the window glides to, and the
// untranslated report label, which UpdateReport() looks up when it builds the text.
struct SBenchmarkPhase {
    const char *kernel;
    float targetOffset;
    const char *label; // context "Benchmark"
};

// The order is the phase order: phase 1..5 uses entry phase - 1, and m_aPhaseStats is indexed the
// same way. The offsets are multiples of kSide (768), so each phase has a tile of its own, the
// last one covering columns 3072 to 3839.
constexpr SBenchmarkPhase kBenchmarkPhases[HDRBenchmarkWindow::kPhaseCount] = {
    {"MP_calcPixelPlastics", 0.0f, QT_TRANSLATE_NOOP("Benchmark", "Strukturbeleuchtung")},
    {"MP_calcPixelRotate", 768.0f, QT_TRANSLATE_NOOP("Benchmark", "Geometrie")},
    {"MP_calcPixelLocalContrast", 1536.0f, QT_TRANSLATE_NOOP("Benchmark", "Details extrahieren")},
    {"MP_calcPixelWarp", 2304.0f, QT_TRANSLATE_NOOP("Benchmark", "Leuchten")},
    {"MP_calcPixelPencilPaint", 3072.0f, QT_TRANSLATE_NOOP("Benchmark", "Skizze")},
};

// An angle argument: t times the constant, in double, then single precision.
float BenchmarkAngle(double t, double factor)
{
    return float(t * factor);
}

// Six masking-curve points at full height, x = 0, 0.2, ..., 1.
void BenchmarkFullCurve(float *row)
{
    // x and y lie interleaved, so the row must hold at least 12 floats: k = 3 writes row[6] = 0.6
    // and row[7] = 1.
    for (int k = 0; k < 6; ++k) {
        row[2 * k] = 0.2f * float(k);
        row[2 * k + 1] = 1.0f;
    }
}

// The blend row (normal blend, full opacity) and a cleared geometry row after it.
void BenchmarkBlendRow(MP_Params &params, int row)
{
    // The caller passes the first row after the operator's own parameters. row + 1 is written too,
    // so it must still lie inside params.p.
    params.p[row][0] = 0.0f;
    params.p[row][1] = 100.0f;
    std::memset(params.p[row + 1], 0, sizeof(params.p[row + 1]));
}

int BenchmarkRunKernel(const char *kernel, uint16_t *image, MP_Params &params)
{
    // The image is both source and destination, so a second call works on the result of the first.
    // Phase 6 relies on this to chain its two operators.
    return OpenCLManager::instance()->runKernel(kernel, HDRBenchmarkWindow::kSide, HDRBenchmarkWindow::kSide, image,
                                                image, 6, 6, &params, -1, 0.0f, 0.0f, true, true);
}

QString BenchmarkProgramName()
{
    return QString::fromLatin1(kProductName);
}

// The day, the month's name and the year, written as the interface language writes a
// date ("17 December 2026"): a fixed pattern gave English month names the German day's
// dot and no space ("17.December 2026").
QString BenchmarkDate(const QDate &date)
{
    // The locale comes from the program's own state, so the date follows the language chosen there
    // rather than that of the system.
    const QLocale locale(CProgramState::Instance()->GetLocale());
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Taking out the weekday leaves its separator behind, which the two loops then strip from
    // either end: "dddd, d MMMM yyyy" becomes ", d MMMM yyyy" and then "d MMMM yyyy".
    format.remove(QStringLiteral("dddd"));
    while (!format.isEmpty() && (format.front() == QLatin1Char(',') || format.front().isSpace()))
        format.remove(0, 1);
    while (!format.isEmpty() && (format.back() == QLatin1Char(',') || format.back().isSpace()))
        format.chop(1);
    return locale.toString(date, format);
}

} // namespace

HDRBenchmarkWindow::HDRBenchmarkWindow(QWidget *parent) : HDRInfoDialog(parent)
{
    const int screenWidth = MP_UI_GetScreenWidth();
    setWindowTitle(tr("Benchmark Window Title"));

    auto *column = new QVBoxLayout();
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MainLayout()->addLayout(column);

    // The report is 450 pixels wide, 490 from a screen width of 2560 and 530 from 3840, since both
    // comparisons then count.
    const int reportWidth = 450 + 40 * (int(screenWidth >= 2560) + int(screenWidth >= 3840));
    auto *sizeRow = new QHBoxLayout();
    sizeRow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pTextSize = new GUI::CComboBox(this);
    m_pTextSize->setObjectName(QStringLiteral("benchmarkTextSize"));
    m_pTextSize->setToolTip(GUI::ToolTipHtml(tr("tooltip BenchnarkWindow TextSize Combobox")));
    m_pTextSize->setFixedWidth(reportWidth);
    m_pTextSize->setFixedHeight(screenWidth >= 3840 ? 32 : 24);
    // The order of the entries matters: UpdateReport() derives its font sizes from the index, not
    // from the text.
    m_pTextSize->addItem(tr("textgröße: klein"));
    m_pTextSize->addItem(tr("textgröße: normal"));
    m_pTextSize->addItem(tr("textgröße: groß"));
    m_pTextSize->addItem(tr("textgröße: sehr groß"));
    m_pTextSize->setCurrentIndex(1);
    // Connected after the entries and the preselection are in place, so filling the box does not
    // trigger a report while the other widgets do not exist yet.
    connect(m_pTextSize, &QComboBox::currentIndexChanged, this, &HDRBenchmarkWindow::textSizeComboBoxChanged);
    sizeRow->addWidget(m_pTextSize);
    column->addLayout(sizeRow);

    auto *pictureRow = new QHBoxLayout();
    m_pSpeedometer = new benchmarkQLabel(this);
    m_pSpeedometer->setObjectName(QStringLiteral("benchmarkSpeedometer"));
    m_pSpeedometer->setScaledContents(true);
    m_pSpeedometer->setFixedSize(kSide, kSide);
    pictureRow->addWidget(m_pSpeedometer);
    m_pReport = new QTextBrowser(this);
    m_pReport->setObjectName(QStringLiteral("benchmarkReport"));
    m_pReport->setReadOnly(true);
    m_pReport->setFixedSize(reportWidth, kSide);
    m_pReport->setContextMenuPolicy(Qt::NoContextMenu);
    m_pReport->setOpenExternalLinks(true);
    pictureRow->addWidget(m_pReport);
    column->addLayout(pictureRow);

    auto *buttonRow = new QHBoxLayout();
    buttonRow->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_pExit = new QPushButton(tr("Benchmark Exit"), this);
    m_pExit->setObjectName(QStringLiteral("benchmarkExit"));
    if (screenWidth >= 3840)
        m_pExit->setFixedSize(120, 42);
    else
        m_pExit->setFixedSize(90, 34);
    m_pExit->setToolTip(GUI::ToolTipHtml(tr("tooltip BenchnarkWindow verlassen")));
    if (g_MainWindowHooks)
        g_MainWindowHooks->SetGreenButtonStyle(m_pExit);
    connect(m_pExit, &QPushButton::clicked, this, &HDRBenchmarkWindow::exitClicked);
    buttonRow->addWidget(m_pExit);
    column->addLayout(buttonRow);

    // Three 16-bit channels make 6 bytes a pixel, 3,538,944 bytes in all; the display buffer below
    // takes 4 bytes a pixel. Either pointer can be null when memory is short, and RunFrame() tests
    // both before it uses them.
    m_pRGB48 = static_cast<unsigned short *>(std::malloc(size_t(kSide) * kSide * 6));
    m_pARGB32 = static_cast<unsigned char *>(std::malloc(size_t(kSide) * kSide * 4));
    m_strReport = QString();
    m_bFinished = false;
    m_fTimerInterval = 1.0f;
    m_dStartStamp = MP_GetTimeStamp();
    m_dElapsedMs = 0.0;
    m_fOffset = 0.0f;
    m_fTargetOffset = 0.0f;
}

HDRBenchmarkWindow::~HDRBenchmarkWindow()
{
    // The buffers come from malloc, so they go back with free, which accepts null. The widgets are
    // children of the dialog and are deleted by Qt.
    std::free(m_pRGB48);
    std::free(m_pARGB32);
}

int HDRBenchmarkWindow::PhaseAt(double t)
{
    // Strictly greater: 25000 itself is still a boundary and gives 0, the next larger time gives
    // 6.
    if (t > kResultMs)
        return 6;
    for (int k = 1; k <= kPhaseCount; ++k) {
        // Both ends are open. t = 7300 lies between 5000 and 10000 and gives 2, while t = 5000
        // fits neither phase 1 nor phase 2 and falls through to 0.
        if (t > kPhaseMs * (k - 1) && t < kPhaseMs * k)
            return k;
    }
    return 0;
}

float HDRBenchmarkWindow::MegapixelsPerSecond(float totalMs, float frames)
{
    if (frames <= 0.0f)
        return 0.0f;
    // Works from the mean time of a frame; the added 0.001 keeps the divisor above zero when the
    // total is 0. With 200 frames in 5000 ms the mean is 25 ms, and 2560 / 25.001 * 0.589824 gives
    // about 60.4.
    return 2560.0f / (totalMs / frames + 0.001f) * float(kSide) * float(kSide) / 1000000.0f;
}

// Scales the sum of the phases, not their mean, so a phase without frames adds 0 and lowers the
// score. Five phases at 60 give 300 * 9.80665 * 1.414, about 4160. A change to the factors shifts
// scores against the bounds in StarRow() and ScoreEvent().
float HDRBenchmarkWindow::Score(const std::array<float, kPhaseCount> &megapixels)
{
    float sum = 0.0f;
    for (const float mp : megapixels)
        sum += mp;
    return sum * 9.80665f * 1.414f;
}

// Counts in quarter stars, from 4 up to 20 when all 16 bounds are reached. A score of 4000 reaches
// six bounds, which makes 10 quarters: two full stars, one half star, two empty ones and the text
// " (2.5/5)".
QString HDRBenchmarkWindow::StarRow(float score)
{
    // Each bound reached adds a quarter star to the one full star every score gets.
    static constexpr float kBenchmarkStarBounds[] = {1000, 1300, 1700, 2200, 2800,  3500,  4300,  5200,
                                                     6200, 7300, 8500, 9800, 11200, 12700, 14300, 16000};
    int quarters = 4;
    for (const float bound : kBenchmarkStarBounds)
        quarters += score >= bound ? 1 : 0;
    // Indexed by the number of left-over quarters. Entry 0 just keeps the index aligned, because a
    // remainder of 0 adds no partial star.
    static const char *const kBenchmarkStarImages[4] = {"Star000", "Star025", "Star050", "Star075"};
    const auto image = [](const char *name) {
        return QStringLiteral("<img src=\":images/%1.png\">").arg(QLatin1String(name));
    };
    QString row;
    const int full = quarters / 4;
    const int partial = quarters % 4;
    for (int k = 0; k < full; ++k)
        row += image("Star100");
    if (partial)
        row += image(kBenchmarkStarImages[partial]);
    // Starts behind the partial star, if there is one, so the row comes to five images.
    for (int k = full + (partial ? 1 : 0); k < 5; ++k)
        row += image("Star000");
    return row + QStringLiteral(" (%1/5)").arg(QString::number(double(quarters) / 4.0));
}

// Takes the first bucket whose upper bound is not below the score, so the table must stay in
// ascending order. 7500 still belongs to the 7500 bucket, 7501 goes to the 10000 one, and scores
// above 25000 get the last event.
QString HDRBenchmarkWindow::ScoreEvent(float score)
{
    static constexpr struct {
        float bound;
        const char *event;
    } kBenchmarkBuckets[] = {
        {500, "0583_Benchmark_to00500pts"},   {1000, "0584_Benchmark_to01000pts"},
        {1500, "0585_Benchmark_to01500pts"},  {2000, "0586_Benchmark_to02000pts"},
        {3000, "0587_Benchmark_to03000pts"},  {4000, "0588_Benchmark_to04000pts"},
        {5000, "0589_Benchmark_to05000pts"},  {7500, "0590_Benchmark_to07500pts"},
        {10000, "0591_Benchmark_to10000pts"}, {12500, "0592_Benchmark_to12500pts"},
        {15000, "0593_Benchmark_to15000pts"}, {20000, "0594_Benchmark_to20000pts"},
        {25000, "0595_Benchmark_to25000pts"},
    };
    for (const auto &bucket : kBenchmarkBuckets) {
        if (score <= bucket.bound)
            return QString::fromLatin1(bucket.event);
    }
    return QStringLiteral("0596_Benchmark_MOREpts");
}

void HDRBenchmarkWindow::showEvent(QShowEvent *event)
{
    // The picture is loaded once and kept for later showings. RGB32 is needed because
    // CopyWindowFromTestPicture() reads the rows as QRgb. If loading fails, the image stays null,
    // the window reads black and the next showing tries again.
    if (m_imgBenchmark.isNull()) {
        const QImage loaded(QStringLiteral(":/images/Benchmark1.png"));
        if (!loaded.isNull())
            m_imgBenchmark =
                loaded.scaledToHeight(kSide, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    }
    // Each show event starts a new run. The clock, the skipped time and the sums must be cleared
    // before calcView() below computes its first frame from them.
    m_bFinished = false;
    m_dStartStamp = MP_GetTimeStamp();
    m_dElapsedMs = 0.0;
    m_dSkippedMs = 0.0;
    m_aPhaseStats = {};
    m_fOffset = 0.0f;
    m_fTargetOffset = 0.0f;
    calcView();
    // CountFrame() reports only when the work buffers exist; this call fills the text without them
    // too.
    UpdateReport();

    m_fTimerInterval = 1.0f;
    // A show event that comes without done() in between still finds the old timer. Deleting it
    // keeps two timers from driving calcView(); deleting null does nothing.
    delete m_pTimer;
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &HDRBenchmarkWindow::calcView);
    m_pTimer->start(int(m_fTimerInterval));
    HDRInfoDialog::showEvent(event);
}

void HDRBenchmarkWindow::calcView()
{
    // The time is taken before the frame is computed, so a frame belongs to the phase in which it
    // started. Time added by SkipAhead() counts like time that has passed.
    const double t = MP_GetElapsedMs(m_dStartStamp) + m_dSkippedMs;
    // After the result the picture keeps moving for as long as anybody can see it.
    if (m_bFinished && (!isVisible() || isMinimized()))
        return;
    RunFrame(t);
}

void HDRBenchmarkWindow::CopyWindowFromTestPicture()
{
    // Grey: the green byte of each pixel becomes the high byte of all three channels.
    // Columns and rows outside the picture (a picture of another size) read black.
    const int left = int(m_fOffset);
    for (int y = 0; y < kSide; ++y) {
        unsigned short *row = m_pRGB48 + size_t(y) * kSide * 3;
        // A null row pointer marks a line below the picture; the inner loop then writes black for
        // it.
        const QRgb *source =
            y < m_imgBenchmark.height() ? reinterpret_cast<const QRgb *>(m_imgBenchmark.constScanLine(y)) : nullptr;
        for (int x = 0; x < kSide; ++x) {
            const int column = left + x;
            // Masking leaves green in the upper byte with a zero lower byte: the pixel 0xFF336699
            // gives 0x6600.
            const unsigned short value =
                source && column >= 0 && column < m_imgBenchmark.width() ? (source[column] & 0xFF00u) : 0;
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = value;
        }
    }
}

// Expects params zeroed by RunFrame() and the fresh grey copy in m_pRGB48. The operator's
// parameters fill the first rows of p, followed by the blend and geometry rows. Sines of the run
// time move the parameters, so the animation depends on the clock and not on the number of frames.
void HDRBenchmarkWindow::RunPhaseOperators(int phase, double t, MP_Params &params)
{
    float(*p)[MP_MAX_PARAMETERSETS] = params.p;
    const auto sinAt = [t](double factor) { return std::sin(BenchmarkAngle(t, factor)); };
    const auto cosAt = [t](double factor) { return std::cos(BenchmarkAngle(t, factor)); };
    switch (phase) {
    case 1: {
        p[0][0] = 0.6f;
        // Swings between 0.70 and 1.00; at 0.0017 radians per millisecond one swing takes about
        // 3.7 seconds.
        p[1][0] = 0.85f + 0.15f * sinAt(0.0017);
        const float a = BenchmarkAngle(t, 0.0009);
        p[2][0] = 0.5f + 0.5f * std::sin(a);
        p[2][1] = 0.5f + 0.5f * std::cos(a);
        BenchmarkBlendRow(params, 3);
        break;
    }
    case 2:
        p[0][0] = 0.5f + 0.05f * sinAt(0.0017);
        p[1][0] = 0.5f + 0.15f * sinAt(0.0025);
        p[2][0] = 0.2f + 0.1f * sinAt(0.0011);
        p[3][0] = 0.5f;
        p[3][1] = 0.5f;
        BenchmarkBlendRow(params, 4);
        break;
    case 3:
        p[0][0] = 0.1f;
        // The middle is 0.63 and the swing 0.37, so the value stays between 0.26 and 1.
        p[1][0] = 0.26f + 0.37f + 0.37f * sinAt(0.0037);
        BenchmarkFullCurve(p[2]);
        BenchmarkBlendRow(params, 3);
        break;
    case 4: {
        p[0][0] = 0.18f;
        p[1][0] = 0.8f;
        const float a = BenchmarkAngle(t, 0.0007);
        // The point circles the centre at radius 0.35, so both coordinates stay between 0.15 and
        // 0.85.
        p[2][0] = 0.5f - 0.35f * std::sin(a);
        p[2][1] = 0.5f - 0.35f * std::cos(a);
        BenchmarkFullCurve(p[3]);
        BenchmarkBlendRow(params, 4);
        break;
    }
    case 5: {
        static constexpr double kBenchmarkCurveSpeeds[6] = {0.0011, 0.0013, 0.0015, 0.0017, 0.0019, 0.0021};
        p[0][0] = 0.75f;
        p[1][0] = 0.5f + 0.25f * sinAt(0.0027);
        // The x positions stay fixed while the six heights move between 0 and 1, each at its own
        // speed, so the curve keeps changing its shape.
        for (int k = 0; k < 6; ++k) {
            p[2][2 * k] = 0.2f * float(k);
            p[2][2 * k + 1] = 0.5f + 0.5f * sinAt(kBenchmarkCurveSpeeds[k]);
        }
        BenchmarkBlendRow(params, 3);
        break;
    }
    default:
        break;
    }
    // Phase 0 passes this test and the next one without running a kernel; such a frame shows the
    // plain grey copy.
    if (phase >= 1 && phase <= kPhaseCount) {
        BenchmarkRunKernel(kBenchmarkPhases[phase - 1].kernel, m_pRGB48, params);
        return;
    }
    if (phase != 6)
        return;
    // The window swings slowly across the whole picture; the glide has nothing to do.
    m_fOffset = m_fTargetOffset = (0.5f + 0.5f * std::cos(BenchmarkAngle(t - kResultMs, 0.000057))) * 3071.0f;
    p[0][0] = 0.5f;
    p[1][0] = 0.5f + 0.05f * sinAt(0.00031);
    p[2][0] = 0.2f + 0.1f + 0.1f * sinAt(0.00043);
    p[3][0] = 0.5f;
    p[3][1] = 0.5f;
    BenchmarkBlendRow(params, 4);
    BenchmarkRunKernel("MP_calcPixelRotate", m_pRGB48, params);
    p[0][0] = 0.4f;
    p[1][0] = 0.9f;
    p[2][0] = 0.5f + 0.35f * sinAt(0.00051);
    p[2][1] = 0.5f + 0.35f * cosAt(0.00063);
    BenchmarkFullCurve(p[3]);
    BenchmarkBlendRow(params, 4);
    BenchmarkRunKernel("MP_calcPixelWarp", m_pRGB48, params);
}

void HDRBenchmarkWindow::RunFrame(double t)
{
    // These engine settings are shared with the rest of the program. They are saved here, replaced
    // by fixed values so that the user's settings do not influence the result, and restored at the
    // end. A return added in between would have to restore them as well.
    const float unitKernelMultiplier = MP_UI_GetUnitKernelMultiplier();
    const float sampleRate = MP_UI_GetSampleRate();
    const float kernelExponent = MP_UI_GetKernelExponent();
    const int optionBits = MP_UI_GetOptionBits();
    const int logOutput = MP_UI_GetLogOutput();
    MP_UI_SetUnitKernelMultiplier(0.25f);
    MP_UI_SetSampleRate(0.45f);
    MP_UI_SetKernelExponent(3.5f);
    MP_UI_SetLogOutput(0);
    MP_UI_SetOptionBits(0);

    m_dElapsedMs = t;
    if (m_pRGB48 && m_pARGB32) {
        CopyWindowFromTestPicture();
        // Measurement starts after the copy and ends before the conversion: frameMs covers filling
        // the parameters and running the operators, not the display.
        const double frameStamp = MP_GetTimeStamp();
        auto params = std::make_unique<MP_Params>();
        std::memset(params.get(), 0, sizeof(MP_Params));
        MP_UI_GetLuminanceWeights(&params->lumr, &params->lumg, &params->lumb);
        params->lummin = 0.1f;
        params->lummax = 0.9f;
        params->previewscalingfactor = 1.0f;
        // Read while the fixed settings are in force, so this line must stay below the setters
        // above.
        params->kernel_exponent = MP_UI_GetKernelExponent();
        params->loopstep = MP_UI_GetLoopstep();
        const int phase = PhaseAt(t);
        // In phase 0 the earlier target stays, so the glide goes on across a boundary.
        if (phase >= 1 && phase <= kPhaseCount)
            m_fTargetOffset = kBenchmarkPhases[phase - 1].targetOffset;
        RunPhaseOperators(phase, t, *params);
        const double frameMs = MP_GetElapsedMs(frameStamp);

        MP_UI_ConvertRGB48ToARGB32(kSide, kSide, m_pRGB48, reinterpret_cast<uint32_t *>(m_pARGB32));
        // QImage wraps the buffer without copying it. The buffer must therefore outlive the image,
        // and the pixmap has to be made before the next frame overwrites the pixels.
        QImage frame(m_pARGB32, kSide, kSide, kSide * 4, QImage::Format_RGB32);
        CThreadSafePixmap request(&frame);
        CThreadSafePixmap::CreatePixmapThreadSafe(&request);
        m_pSpeedometer->setPixmap(request.m_Pixmap);

        // Glide towards the phase's tile, faster the farther it is, at least a pixel a frame.
        float d = (m_fTargetOffset - m_fOffset) * 0.005f * float(frameMs);
        if (d > 0.0f) {
            m_fOffset += std::max(d, 1.0f);
            if (m_fOffset > m_fTargetOffset)
                m_fOffset = m_fTargetOffset;
        } else if (d < 0.0f) {
            m_fOffset += std::min(d, -1.0f);
            if (m_fOffset < m_fTargetOffset)
                m_fOffset = m_fTargetOffset;
        }
        CountFrame(t, frameMs);
    }
    // Without its buffers a frame has no measured time: nothing is counted or shown.

    MP_UI_SetLogOutput(logOutput);
    MP_UI_SetSampleRate(sampleRate);
    MP_UI_SetKernelExponent(kernelExponent);
    MP_UI_SetUnitKernelMultiplier(unitKernelMultiplier);
    MP_UI_SetOptionBits(optionBits);
}

void HDRBenchmarkWindow::CountFrame(double t, double frameMs)
{
    m_dElapsedMs = t;
    // The whole frame goes to the phase in which it started: one that starts at 4990 ms and takes
    // 100 ms counts for phase 1.
    const int phase = PhaseAt(t);
    if (phase >= 1 && phase <= kPhaseCount) {
        m_aPhaseStats[size_t(phase - 1)].fFrames += 1.0f;
        m_aPhaseStats[size_t(phase - 1)].fTotalMs += float(frameMs);
    }
    // The first frame after the 25 seconds always brings the result, also when it starts
    // after the report froze (a slow machine whose frames take longer than the span).
    if (t < kReportFrozenMs || (t > kResultMs && !m_bFinished))
        UpdateReport();
    m_pSpeedometer->m_fFrameMs = float(frameMs);
}

void HDRBenchmarkWindow::UpdateReport()
{
    // The sizes follow from the index: entry 1 gives heading 6, result 5, block 4 and spacer 3.
    // With no entry selected the index is -1 and counts as 0.
    const int index = m_pTextSize ? std::max(0, m_pTextSize->currentIndex()) : 0;
    const QString heading = QString::number(index + 5);
    const QString block = QString::number(index + 3);
    const QString result = QString::number(index + 4);
    const QString spacer = QString::number(index + 2);
    const auto font = [](const QString &size) { return QStringLiteral("<font size=\"%1\">").arg(size); };

    std::array<float, kPhaseCount> megapixels{};
    for (int k = 0; k < kPhaseCount; ++k)
        megapixels[size_t(k)] =
            MegapixelsPerSecond(m_aPhaseStats[size_t(k)].fTotalMs, m_aPhaseStats[size_t(k)].fFrames);
    const float score = Score(megapixels);

    m_strReport = QString();
    m_strReport += QStringLiteral("<center>");
    m_strReport += font(block) + QStringLiteral("<u>") + BenchmarkProgramName() + QStringLiteral(" - ") +
                   QLatin1String(kProgramVersionText) + QStringLiteral("</u><br/><br/></font>");
    m_strReport +=
        font(heading) + QCoreApplication::translate("Benchmark", "Benchmark") + QStringLiteral("<br/></font>");

    // The operating system, then the OpenCL device or the processor's worker threads.
    m_strReport += font(block) + QSysInfo::prettyProductName();
    const QString openCLVersion = MP_UI_GetCalcMode() == MP_CALCMODE_OPENCL_GPU && g_OpenCLManager
                                      ? OpenCLManager::instance()->getOpenCLVersion()
                                      : QString();
    if (!openCLVersion.isEmpty())
        m_strReport += QStringLiteral(" - ") + openCLVersion;
    else
        m_strReport += QStringLiteral(" - %1 logical cores").arg(MP_UI_GetThreadCount());
    m_strReport += QStringLiteral("<br/>") + BenchmarkDate(QDate::currentDate()) + QStringLiteral(" - ") +
                   QTime::currentTime().toString(Qt::TextDate) + QStringLiteral("<br/><br/></font>");

    for (int k = 1; k <= kPhaseCount; ++k) {
        const SPhaseStat &stat = m_aPhaseStats[size_t(k - 1)];
        // A phase that has not had a frame yet is left out, so the list grows during the run.
        if (stat.fFrames < 1.0f)
            continue;
        // Judged by the start of the last frame, so the coloured line is the phase being measured.
        const bool running = m_dElapsedMs >= kPhaseMs * (k - 1) && m_dElapsedMs < kPhaseMs * k;
        m_strReport += font(block) + QStringLiteral("<b>") +
                       QCoreApplication::translate("Benchmark", kBenchmarkPhases[k - 1].label) +
                       QStringLiteral("</b><br/>");
        if (running)
            m_strReport += QStringLiteral("<font color=\"#4f0f0f\">");
        m_strReport += QString::asprintf("%6.2f ", double(megapixels[size_t(k - 1)])) +
                       QCoreApplication::translate("Statistic", "Megapixel/Sekunde") + QStringLiteral("<br/>");
        if (running)
            m_strReport += QStringLiteral("</font>");
        m_strReport += QStringLiteral("</font>") + font(spacer) + QStringLiteral("<br/></font>");
    }

    if (m_dElapsedMs > kResultMs) {
        m_strReport += QStringLiteral("<br/>") + font(result) + QStringLiteral("<b>") +
                       QCoreApplication::translate("Benchmark", "Ihr Ergebnis") + QStringLiteral("</b><br/>");
        m_strReport += QString::asprintf("%6.0f ", double(score)) + QStringLiteral(" ") + BenchmarkProgramName() +
                       QStringLiteral("-") + QCoreApplication::translate("Benchmark", "Marks") +
                       QStringLiteral("<br/>");
        m_strReport += StarRow(score) + QStringLiteral("<br/>");
        // The report can be rebuilt after the result, for example by a new text size. The flag
        // makes the usage events go out once per run, and showEvent() clears it.
        if (!m_bFinished) {
            m_bFinished = true;
            SendUsageEvent(QStringLiteral("0581_BenchmarkFinished"));
            SendUsageEvent(ScoreEvent(score));
        }
    }
    m_strReport += QStringLiteral("</font></center>");
    if (m_pReport)
        m_pReport->setHtml(m_strReport);
}

void HDRBenchmarkWindow::SendUsageEvent(const QString &key) const
{
    if (g_MainWindowHooks)
        g_MainWindowHooks->ReportUsageEvent(key);
}

void HDRBenchmarkWindow::textSizeComboBoxChanged(int /*index*/)
{
    // Works after the report has frozen too: the sums are kept, so the figures stay the same and
    // just the sizes and the printed time change.
    UpdateReport();
}

void HDRBenchmarkWindow::exitClicked()
{
    // Tested before closing: leaving before the result counts as a cancelled run.
    if (!m_bFinished)
        SendUsageEvent(QStringLiteral("0582_BenchmarkCancelled"));
    m_pSpeedometer->ResetNeedle();
    close();
}

void HDRBenchmarkWindow::done(int r)
{
    // The frames stop with the timer.
    delete m_pTimer;
    // Must be null afterwards, because the next showEvent() deletes this pointer again.
    m_pTimer = nullptr;
    QDialog::done(r);
}

void HDRBenchmarkWindow::SetGeometryToParams(MP_Params *params, qint32 par, float p1, float p2, float p3, float p4,
                                             float p5, float p6, float p7, float p8)
{
    if (!params || par < 0 || par >= MP_MAX_PARAMETER)
        return;
    // Fills the first eight slots of row par and leaves the later ones as they are. A null params
    // or a row outside the table is ignored.
    const float values[8] = {p1, p2, p3, p4, p5, p6, p7, p8};
    std::memcpy(params->p[par], values, sizeof(values));
}
