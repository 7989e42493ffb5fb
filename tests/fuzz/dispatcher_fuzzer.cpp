// Runs one operator of the dispatcher's table per input, on a record built from the input
// the way the kernel runner builds one from an operator's controls: the controls' values
// inside their ranges and just outside them (a preset or project written by hand or by
// another version can hold such values) and, for the sliders of the operators a preset
// can hold, far beyond them (what a slider stored under another kind once carried), every
// loop step and kernel size the options allow and the
// records' values just beyond them, panorama on and off, on pictures of 1 x 1 to
// 300 x 200 pixels. Every call must return: no crash, no access outside the
// buffers and no undefined behaviour (the sanitizers watch), and no hang (libFuzzer's
// -timeout bounds a call; the slowest call so far is printed whenever it grows).
//
// Input bytes (an input that ends early takes 0 for the rest, and 0 is the catalogue's
// default wherever a control's value is chosen):
//   0, 1   the row of the dispatcher's table (little endian, modulo the table's size)
//   2, 3   width 1..300, height 1..200
//   4      bit 0 panorama, bit 1 in place, bit 2 no selection masks for a mask operator,
//          bits 3..5 loop step (1, 2, 3, 4, then 0 and 5 beyond the range), bits 6..7 the
//          texture table: empty, or every slot filled with 8-bit, 16-bit or mixed pictures
//   5      loop-step divisor: the kernel runner's for one of the six sample rates, or a
//          divisor of 1, just below 1, 0, NaN or 2
//   6      quality (kernel size multiplier), 7 kernel shape exponent, 8 preview scale
//   9      kernel rows: 0 as the kernel runner sizes them, else a reach of 2 x (byte - 1)
//          whatever the operator's own reach (then the picture is at most 64 x 64: rows
//          wider than the reach test the walks' bounds at the picture's sides, and on a large
//          picture they only cost time, minutes a call in this instrumented build)
//   10     luminance weights
//   then   the controls' values, row by row in the order the post-processing dock lays
//          them out (sliders, positions, lines, curves, colours, layer effects, geometry)

#include "core/dispatcher.h"
#include "core/engine_buffers.h"
#include "core/engine_init.h"
#include "core/engine_state.h"
#include "core/kernel_info.h"
#include "core/kernel_shape.h"
#include "core/params.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace
{

// The kinds of rows, as the dock lays them out.
enum class ControlKind { Slider, Position, Line, Curve, Colour, LayerEffect, Geometry };

struct Control {
    ControlKind kind;
    float defaults[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct CatalogueOperator {
    std::vector<Control> controls;
    bool inPresets = false; // a post-processing operator: a stored preset may hold it
};
using Catalogue = std::map<std::string, CatalogueOperator>;

float attributeOr(const QXmlStreamAttributes &attributes, const char *name, float fallback)
{
    bool ok = false;
    const float value = attributes.value(QLatin1String(name)).toFloat(&ok);
    return ok ? value : fallback;
}

// The post-processing catalogue: sliders first, then positions, lines, curves, colours,
// layer effects and geometry, each kind in document order, as the dock makes the rows.
// `presets`: the catalogue's operators are those a stored preset or project can hold (the
// hidden ones too, which an addon's catalogue may offer).
void readOperatorCatalogue(const QString &path, Catalogue &catalogue, bool presets)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "dispatcher fuzzer: cannot read %s\n", qPrintable(path));
        std::abort();
    }
    QXmlStreamReader xml(&file);
    std::string kernel;
    std::vector<Control> byKind[7];
    const auto finish = [&] {
        if (kernel.empty())
            return;
        CatalogueOperator &entry = catalogue[kernel];
        std::vector<Control> &rows = entry.controls;
        if (rows.empty()) {
            for (const std::vector<Control> &kind : byKind)
                rows.insert(rows.end(), kind.begin(), kind.end());
            entry.inPresets = presets;
        }
        for (std::vector<Control> &kind : byKind)
            kind.clear();
        kernel.clear();
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("operator"))
            finish();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView name = xml.name();
        Control control{ControlKind::Slider};
        if (name == QLatin1String("operator")) {
            kernel = a.value(QLatin1String("kernel")).toString().toStdString();
            continue;
        }
        if (name == QLatin1String("slider") || name == QLatin1String("parameter")) {
            control.defaults[0] = attributeOr(a, "default", 0.0f);
        } else if (name == QLatin1String("position")) {
            control = {ControlKind::Position, {attributeOr(a, "x", 0.5f), attributeOr(a, "y", 0.5f)}};
        } else if (name == QLatin1String("line")) {
            control = {ControlKind::Line,
                       {attributeOr(a, "x1", 0.0f), attributeOr(a, "y1", 0.0f), attributeOr(a, "x2", 1.0f),
                        attributeOr(a, "y2", 1.0f)}};
        } else if (name == QLatin1String("spline")) {
            control = {ControlKind::Curve};
        } else if (name == QLatin1String("color")) {
            control = {ControlKind::Colour, {attributeOr(a, "r", 1.0f), attributeOr(a, "g", 1.0f), attributeOr(a, "b", 1.0f)}};
        } else if (name == QLatin1String("combo")) {
            control = {ControlKind::LayerEffect};
        } else if (name == QLatin1String("geometry")) {
            control = {ControlKind::Geometry};
        } else {
            continue;
        }
        byKind[int(control.kind)].push_back(control);
    }
    finish();
    if (xml.hasError()) {
        std::fprintf(stderr, "dispatcher fuzzer: %s: %s\n", qPrintable(path), qPrintable(xml.errorString()));
        std::abort();
    }
}

const Catalogue &operatorCatalogue()
{
    static const Catalogue catalogue = [] {
        Catalogue read;
        readOperatorCatalogue(QStringLiteral(QM_OPERATOR_CATALOGUES "/PPOperators.xml"), read, true);
        readOperatorCatalogue(QStringLiteral(QM_OPERATOR_CATALOGUES "/HDROperators.xml"), read, false);
        return read;
    }();
    return catalogue;
}

// Reads the input byte by byte; past its end every byte is 0.
class InputBytes
{
public:
    InputBytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Whether the values below may be those only a stored preset can carry.
    void allowStoredValues(bool allowed) { m_stored = allowed; }

    // A value of a control whose range is 0..1 (0 gives `fallback`): its ends, just outside
    // them, a value across it, or, where allowed, a value that only a stored preset can
    // carry, in the thousandths of the four bytes that follow: up to 4294967.295 (254) or
    // between -2147483.648 and 2147483.647 (255). The preset reader holds stored values to
    // their controls' ranges, but a slider stored under another kind once escaped it, and
    // the operators must not rely on it.
    float unit(float fallback)
    {
        const uint8_t b = next();
        switch (b) {
        case 0: return fallback;
        case 1: return 0.0f;
        case 2: return 1.0f;
        case 3: return -0.05f;
        case 4: return 1.05f;
        case 5: return -0.001f;
        case 6: return 1.001f;
        case 254:
            if (m_stored)
                return float(next32()) * 0.001f;
            break;
        case 255:
            if (m_stored)
                return float(int32_t(next32())) * 0.001f;
            break;
        default:
            break;
        }
        return float(b - 7) / 248.0f;
    }

    // Four bytes, little endian.
    uint32_t next32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(next()) << (8 * i);
        return v;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_stored = false;
};

// `stored`: the operator's sliders may hold what only a stored preset can carry.
void fillRow(float *row, const Control &control, InputBytes &in, bool stored)
{
    switch (control.kind) {
    case ControlKind::Slider:
        in.allowStoredValues(stored);
        row[0] = in.unit(control.defaults[0]);
        in.allowStoredValues(false);
        break;
    case ControlKind::Position:
    case ControlKind::Line:
        for (int i = 0; i < (control.kind == ControlKind::Line ? 4 : 2); ++i)
            row[i] = in.unit(control.defaults[i]);
        break;
    case ControlKind::Curve:
        // Six points over the evenly spaced abscissae, flat at 1 by default; a first byte
        // above 127 moves the abscissae as well.
        {
            const bool moved = in.next() > 127;
            for (int i = 0; i < 6; ++i) {
                row[2 * i] = moved ? in.unit(0.2f * float(i)) : 0.2f * float(i);
                row[2 * i + 1] = in.unit(1.0f);
            }
        }
        break;
    case ControlKind::Colour:
        row[0] = in.unit(0.5f);
        row[1] = in.unit(0.5f);
        for (int i = 0; i < 3; ++i)
            row[2 + i] = in.unit(control.defaults[i]);
        break;
    case ControlKind::LayerEffect: {
        // Blend modes 0..83 and a few numbers beyond; opacity in percent, a little past
        // either end.
        const uint8_t mode = in.next();
        row[0] = float(mode % 90);
        const uint8_t opacity = in.next();
        row[1] = opacity == 0 ? 100.0f : float(opacity - 1) * (110.0f / 254.0f) - 5.0f;
        break;
    }
    case ControlKind::Geometry: {
        // Up to three shapes; each value of a shape within its range or just outside.
        const int shapes = in.next() % 4;
        for (int s = 0; s < shapes; ++s) {
            float *set = row + 8 * s;
            set[0] = float(1 + in.next() % 2);
            for (int i = 1; i < 8; ++i)
                set[i] = in.unit(0.5f);
        }
        break;
    }
    }
}

// Rows of an operator that no catalogue lists (internal operators): every row a mix of
// slider-like and curve-like values.
void fillUncataloguedRows(MP_Params &record, InputBytes &in)
{
    for (int row = 0; row < MP_MAX_PARAMETER; ++row)
        for (int i = 0; i < 12; ++i)
            record.p[row][i] = in.unit(i % 2 == 0 ? 0.5f : 1.0f);
}

constexpr float kSampleRates[6] = {0.45f, 0.65f, 1.0f, 1.7f, 2.5f, 3.9f};

float loopDivisor(const char *kernel, uint8_t choice)
{
    switch (choice) {
    case 6: return 1.0f;
    case 7: return 0.999f;
    case 8: return 0.0f;
    case 9: return std::numeric_limits<float>::quiet_NaN();
    case 10: return 2.0f;
    default: return MP_GetKernelLoopstepFactor(kernel) * kSampleRates[choice % 6] * 17.5f;
    }
}

// The texture table as the texture library may leave it: empty (mode 0), or every slot
// holding a picture of a size of its own, of 3 bytes a pixel (8-bit RGB, mode 1), 6 bytes
// (16-bit RGB, mode 2) or either by slot (mode 3). Slot 32 is large enough for the snow
// sheet (at least 576 x 640). The pixels are slices of one block of noise.
void loadTextures(int mode)
{
    static int loaded = 0;
    static const std::vector<uint8_t> noise = [] {
        std::vector<uint8_t> bytes(600 * 660 * 6 + 4096);
        uint32_t state = 1u;
        for (uint8_t &b : bytes) {
            state = state * 1664525u + 1013904223u;
            b = uint8_t(state >> 24);
        }
        return bytes;
    }();
    if (mode == loaded)
        return;
    loaded = mode;
    for (int slot = 0; slot < MP_TEXTURE_SLOTS; ++slot) {
        if (mode == 0) {
            MP_UI_FreeTexture(slot);
            continue;
        }
        const int bytes = mode == 1 ? 3 : (mode == 2 || slot % 2 == 0 ? 6 : 3);
        const bool sheet = slot == 32;
        const int width = sheet ? 600 : 1 + (slot * 37) % 160;
        const int height = sheet ? 660 : 1 + (slot * 53) % 120;
        MP_UI_AllocTexture(slot, width, height, bytes, 0);
        if (uint8_t *pixels = MP_UI_GetTextureData(slot)) {
            std::memcpy(pixels, noise.data() + slot * 3 % 4096, size_t(width) * size_t(height) * size_t(bytes));
            MP_UI_TextureWritten(slot);
        }
    }
}

// The calls' run times: the slowest so far is printed whenever it grows.
double g_slowestMs = 0.0;

void noteRunTime(double ms, const char *kernel, int width, int height)
{
    if (ms <= g_slowestMs)
        return;
    g_slowestMs = ms;
    std::fprintf(stderr, "dispatcher fuzzer: slowest call so far %.1f ms: %s on %d x %d\n", ms, kernel, width, height);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    MP_UI_Init("", 3, 1920, 1080);
    MP_UI_SetLogOutput(0);
    operatorCatalogue();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::span<const MP_KernelRow> table = MP_KernelTable();
    InputBytes in(data, size);
    const unsigned row = (unsigned(in.next()) | unsigned(in.next()) << 8) % unsigned(table.size());
    const char *kernel = table[row].name;
    int width = 1 + in.next() * 299 / 255;
    int height = 1 + in.next() * 199 / 255;
    const uint8_t flags = in.next();
    const bool panorama = flags & 1, inPlace = flags & 2, withoutMasks = flags & 4;
    constexpr int kLoopSteps[8] = {1, 2, 3, 4, 0, 5, 1, 1};
    const int loopstep = kLoopSteps[(flags >> 3) & 7];
    const float divisor = loopDivisor(kernel, in.next());
    const float quality = float(in.next()) / 255.0f;
    const float shape = float(in.next()) / 255.0f;
    const uint8_t previewByte = in.next();
    const uint8_t rowsByte = in.next();
    const uint8_t weightsByte = in.next();
    if (rowsByte != 0) {
        width = 1 + (width - 1) % 64;
        height = 1 + (height - 1) % 64;
    }

    auto record = std::make_unique<MP_Params>();
    std::memset(record.get(), 0, sizeof(MP_Params));
    // As the options make them: quality and kernel shape from their sliders.
    record->unit_kernel_multiplier = std::pow(quality * 0.75f + 0.25f, 1.464f);
    record->kernel_exponent = (1.0f - shape) * 7.0f;
    record->loopstep = loopstep;
    record->cpu_loopstep_mulitplier = record->gpu_loopstep_mulitplier = divisor;
    record->previewscalingfactor = previewByte == 0 ? 1.0f : float(previewByte) / 255.0f;
    constexpr float kWeights[4][3] = {
        {0.3333f, 0.3334f, 0.3333f}, {0.3f, 0.59f, 0.11f}, {0.2126f, 0.7152f, 0.0722f}, {1.0f, 0.0f, 0.0f}};
    const float *weights = kWeights[weightsByte % 4];
    record->lumr = weights[0];
    record->lumg = weights[1];
    record->lumb = weights[2];
    record->lummin = 0.0f;
    record->lummax = 1.0f;
    record->panoramamode = panorama ? 1 : 0;
    record->width = width;
    record->height = height;
    static uint16_t emptyDepthMap[3] = {0, 0, 0};
    record->depthmapwidth = 1;
    record->depthmapheight = 1;
    record->depthmap = emptyDepthMap;

    const auto found = operatorCatalogue().find(kernel);
    if (found != operatorCatalogue().end()) {
        const std::vector<Control> &controls = found->second.controls;
        for (size_t i = 0; i < controls.size() && i < size_t(MP_MAX_PARAMETER); ++i)
            fillRow(record->p[i], controls[i], in, found->second.inPresets);
    } else {
        fillUncataloguedRows(*record, in);
    }

    // What the kernel runner derives before a run: the geometry count, the curve's
    // coefficients and the kernel rows.
    MP_PrepareKernelRecord(kernel, record.get());
    const int runnerReach = std::max(
        1, int(float(std::max(1, MP_GetKernelRadius(kernel, record.get()))) * record->unit_kernel_multiplier));
    MP_CalcKernelLx(rowsByte == 0 ? runnerReach : 2 * (rowsByte - 1), record.get());

    loadTextures(flags >> 6);
    MP_UI_SetPanoramaMode(panorama ? 1 : 0);
    MP_UI_SetKernelExponent(record->kernel_exponent);
    MP_UI_SetUnitKernelMultiplier(record->unit_kernel_multiplier);
    MP_UI_SetAbort(0);
    const bool maskKernel = MP_IsMaskKernel(kernel) != 0;
    if (maskKernel && !withoutMasks)
        MP_UI_AllocMaskBuffers(width, height, 1);

    // Exact sizes, so that the address sanitizer sees a step past either buffer.
    std::vector<uint16_t> source(size_t(width) * size_t(height) * 3);
    uint32_t state = uint32_t(size) * 2654435761u + row;
    for (uint16_t &v : source) {
        state = state * 1664525u + 1013904223u;
        v = uint16_t(state >> 16);
    }
    std::vector<uint16_t> destination(inPlace ? 0 : source.size(), 0x5A5A);
    uint16_t *target = inPlace ? source.data() : destination.data();

    const auto start = std::chrono::steady_clock::now();
    MP_CalcPixelByName(kernel, width, height, source.data(), target, 6, 6, record.get(), -1, 0.0f, 0.0f);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    noteRunTime(ms, kernel, width, height);

    // Each input starts from the same engine state.
    MP_UI_ReleaseMaskBuffers(1);
    MP_UI_SetPanoramaMode(0);
    return 0;
}
