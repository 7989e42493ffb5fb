/*
 * Holds the table of aspect ratios, the defaults of a crop description and the step from that
 * description to a pixel rectangle. A ratio id is a position in the table: SetRatio takes the
 * terms from there, and the label functions take the translation keys. The crop edges are kept as
 * fractions of the picture, so one description fits a picture of any size; CalcCropRect turns them
 * into pixels and then narrows the result to fAspect around its centre. CalcCropRect reads fAspect
 * and the ratio id, not the terms fA and fB.
 */
#include "files/crop_data.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>

namespace
{

// One entry of the aspect table: its label's translation keys and the ratio A:B.
struct SCropAspectEntry {
    // Up to three parts of the label. Places not given in the table are null pointers and are
    // skipped when the label is joined.
    const char *keys[3];
    // The horizontal term; the upright entries marked "(hoch)" have it smaller than b.
    float a;
    float b;
};

// The row number is the id, so the rows must keep the order of ERatios. A row left out at the end
// would still compile, as an entry without keys and with the ratio 0:0. SetRatio does not read the
// terms of eFREE and eFREE_AB_FIXED from here.
const SCropAspectEntry kCropAspectEntries[CAspectRatio::eRATIO_COUNT] = {
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Free")}, 1.0f, 1.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Free_AB_Fixed")}, 1.0f, 1.0f}, // the image's own ratio
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Free_AB")}, 1.0f, 1.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(10 x 7)"}, 10.0f, 7.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(7 x 10)"}, 7.0f, 10.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(13 x 9)"}, 13.0f, 9.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(9 x 13)"}, 9.0f, 13.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(13 x 10)"}, 13.0f, 10.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(10 x 13)"}, 10.0f, 13.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(15 x 10)"}, 15.0f, 10.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(10 x 15)"}, 10.0f, 15.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(18 x 13)"}, 18.0f, 13.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(13 x 18)"}, 13.0f, 18.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(19 x 13)"}, 19.0f, 13.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(13 x 19)"}, 13.0f, 19.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(24 x 18)"}, 24.0f, 18.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(18 x 24)"}, 18.0f, 24.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(30 x 20)"}, 30.0f, 20.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Foto"), "(20 x 30)"}, 20.0f, 30.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Mittelformat_Kleinst")}, 4.0f, 3.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Mittelformat_Kleinst"),
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     3.0f,
     4.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Mittelformat_Klassisch")}, 6.0f, 6.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Mittelformat_Rechteckig")}, 7.0f, 6.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Mittelformat_Rechteckig"),
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     6.0f,
     7.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Mittelformat_Gross")}, 9.0f, 6.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Mittelformat_Gross"),
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     6.0f,
     9.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Pocket_Film")}, 17.0f, 13.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Pocket_Film"),
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     13.0f,
     17.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Instamatic_Filme")}, 28.0f, 28.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Kleinbild_Halbformate")}, 24.0f, 24.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Minox_Filme")}, 11.0f, 8.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Minox_Filme"),
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     8.0f,
     11.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Portraet"), "2:1"}, 2.0f, 1.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Portraet"), "1:2"}, 1.0f, 2.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Portraet"), "3:2"}, 3.0f, 2.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Portraet"), "2:3"}, 2.0f, 3.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Portraet"), "4:3"}, 4.0f, 3.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Portraet"), "3:4"}, 3.0f, 4.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Din_A4")}, 29.7f, 21.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Din_A4"), QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     21.0f,
     29.7f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Din_B4")}, 35.3f, 25.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Din_B4"), QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     25.0f,
     35.3f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Din_C4")}, 32.4f, 22.9f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Din_C4"), QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     22.9f,
     32.4f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Din_D4")}, 27.2f, 19.2f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Din_D4"), QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     19.2f,
     27.2f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Goldener_Schnitt")}, 16.18f, 10.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Goldener_Schnitt"),
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     10.0f,
     16.18f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Postkarte")}, 14.8f, 10.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Postkarte"),
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     10.0f,
     14.8f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Postkarte_Gross")}, 23.5f, 12.5f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Postkarte_Gross"),
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     12.5f,
     23.5f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Postkarte_US")}, 15.24f, 10.16f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Postkarte_US"),
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     10.16f,
     15.24f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Postkarte_US_Gross")}, 17.78f, 12.7f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Postkarte_US_Gross"),
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     12.7f,
     17.78f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "3:2"}, 3.0f, 2.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "2:3",
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     2.0f,
     3.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "4:3"}, 4.0f, 3.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "3:4",
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     3.0f,
     4.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "5:3"}, 5.0f, 3.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "3:5",
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     3.0f,
     5.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "5:4"}, 5.0f, 4.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "4:5",
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     4.0f,
     5.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "16:9"}, 16.0f, 9.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "9:16",
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     9.0f,
     16.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "16:10"}, 16.0f, 10.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "10:16",
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     10.0f,
     16.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "17:10"}, 17.0f, 10.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "10:17",
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     10.0f,
     17.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "25:16"}, 25.0f, 16.0f},
    {{QT_TRANSLATE_NOOP("CCropTopControls", "ItemDesc_Aspect_Monitor"), "16:25",
      QT_TRANSLATE_NOOP("CCropTopControls", "(hoch)")},
     16.0f,
     25.0f},
};

// Ids that start a new group, as row numbers of the table above: 3 is the first photo format, 19
// the first medium format, 56 the first monitor ratio. A row inserted into the table moves the ids
// after it, and these numbers must move along.
constexpr int kCropAspectSeparators[] = {3, 19, 26, 32, 38, 46, 48, 56};

// The labels, joined once at program start.
const std::array<QString, CAspectRatio::eRATIO_COUNT> &cropAspectLabels()
{
    // Filled on the first call; the language makes this initialisation happen once even when
    // several threads arrive together. The references handed out stay valid until the program
    // ends.
    static const std::array<QString, CAspectRatio::eRATIO_COUNT> labels = [] {
        std::array<QString, CAspectRatio::eRATIO_COUNT> joined;
        for (int id = 0; id < CAspectRatio::eRATIO_COUNT; ++id) {
            QStringList keys;
            for (const char *key : kCropAspectEntries[id].keys)
                if (key)
                    keys << QString::fromUtf8(key);
            // The parts are joined with the token and not with a blank, because keys such as "(10
            // x 7)" contain blanks themselves and TranslatedLabel has to find the parts again. Row
            // 32 becomes "ItemDesc_Aspect_Portraet___SPACE___2:1".
            joined[size_t(id)] = keys.join(CAspectRatio::SpaceToken());
        }
        return joined;
    }();
    return labels;
}

// Moves the span [low, high) back inside 0..limit keeping its length where it fits.
void cropShiftInside(int &low, int &high, int limit)
{
    // With limit 100, the span -5..45 becomes 0..50 here, and 70..120 becomes 50..100 in the next
    // step.
    if (low < 0) {
        high -= low;
        low = 0;
    }
    if (high > limit) {
        low -= high - limit;
        high = limit;
    }
    // Takes effect for a span longer than the limit: with limit 100, -10..130 first becomes
    // 0..140, then -40..100, and is cut to 0..100 here.
    low = std::clamp(low, 0, limit);
    high = std::clamp(high, 0, limit);
}

// An edge from the description held to 0..1, one that is no number at the low end.
float cropEdgeFraction(float value)
{
    // std::clamp would pass a NaN through, as its comparisons are all false, and converting that
    // to int later is undefined. Infinite values need no case of their own: they clamp to 0 or 1.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

} // namespace

// ---- CAspectRatio

CAspectRatio::CAspectRatio()
{
    SetRatio(eFREE);
}

// Stores the id as given, without checking it against the table; both terms are held to
// kMinTerm..kMaxTerm, whichever entry they come from.
void CAspectRatio::Set(float a, float b, int id)
{
    // A term that is no number goes to the low end, as every value from elsewhere.
    fA = std::isnan(a) ? kMinTerm : std::clamp(a, kMinTerm, kMaxTerm);
    fB = std::isnan(b) ? kMinTerm : std::clamp(b, kMinTerm, kMaxTerm);
    eRatio = id;
}

// Chooses where the terms come from: -1 for the free ratio, fUserA and fUserB for the picture's
// own ratio, the table for the other ids. Id 3, for example, gives 10:7.
void CAspectRatio::SetRatio(int id)
{
    // These two values bypass the clamp in Set and remain only for an id outside the table; eRatio
    // then keeps its former value.
    fA = -1.0f;
    fB = -1.0f;
    if (id == eFREE)
        Set(-1.0f, -1.0f, eFREE);
    else if (id == eFREE_AB_FIXED)
        Set(fUserA, fUserB, eFREE_AB_FIXED);
    else if (id > eFREE_AB_FIXED && id < eRATIO_COUNT)
        Set(kCropAspectEntries[id].a, kCropAspectEntries[id].b, id);
}

// Returns the joined keys, not text for display. An id outside the table gets a static empty
// string, so the returned reference is valid in that case too.
const QString &CAspectRatio::Label(int id)
{
    static const QString none;
    return id >= 0 && id < eRATIO_COUNT ? cropAspectLabels()[size_t(id)] : none;
}

QString CAspectRatio::TranslatedLabel(int id)
{
    // Each part is looked up by itself, so a shared key such as "(hoch)" needs one translation for
    // all its entries. A part without a translation, such as "2:1", comes back unchanged.
    QStringList parts = Label(id).split(SpaceToken());
    for (QString &part : parts)
        part = QCoreApplication::translate("CCropTopControls", part.toUtf8().constData());
    return parts.join(QLatin1Char(' '));
}

const QString &CAspectRatio::SpaceToken()
{
    // Must not occur inside a key, or the label would be split in the wrong place.
    static const QString token = QStringLiteral("___SPACE___");
    return token;
}

bool CAspectRatio::HasSeparatorBefore(int id)
{
    return std::find(std::begin(kCropAspectSeparators), std::end(kCropAspectSeparators), id) !=
           std::end(kCropAspectSeparators);
}

int CAspectRatio::IdFromVariant(const QVariant &data)
{
    // The type must match exactly: a variant holding a plain int, or nothing at all, counts as
    // eFREE instead of being converted.
    if (data.metaType() != QMetaType::fromType<CAspectRatio::ERatios>())
        return eFREE;
    return int(data.value<CAspectRatio::ERatios>());
}

// ---- SCropData

SCropData::SCropData()
{
    // The static makes the registration run once, with the first SCropData built, and not again
    // for each further one.
    static const int registered = qRegisterMetaType<CAspectRatio::ERatios>("CAspectRatio::ERatios");
    Q_UNUSED(registered);
    Reset();
}

// The constructor relies on this for its starting values, so a new field that needs a default
// belongs here as well. The user terms fUserA and fUserB of aspectRatio are not touched and
// survive a reset.
void SCropData::Reset()
{
    bCropUsed = false;
    // Edges are fractions of the picture's width and height; 0, 0, 1, 1 is the whole picture.
    rectCrop.TopLeft().X().SetRange(0.0f, 1.0f);
    rectCrop.TopLeft().Y().SetRange(0.0f, 1.0f);
    rectCrop.BottomRight().X().SetRange(0.0f, 1.0f);
    rectCrop.BottomRight().Y().SetRange(0.0f, 1.0f);
    rectCrop.SetValues(0.0f, 0.0f, 1.0f, 1.0f);
    // Not positive means no fixed shape: CalcCropRect then leaves the selection as it is.
    fAspect = -1.0f;
    fHelperRatio = -1.0f;
    bEnableCenter = false;
    bCenterCrop = false;
    bHelperFlipX = false;
    bHelperFlipY = false;
    iHelperMode = 0;
    aspectRatio.fA = -1.0f;
    aspectRatio.fB = -1.0f;
    // Goes through the clamp in Set, so the terms end up within kMinTerm..kMaxTerm whatever was
    // assigned just before.
    aspectRatio.Set(-1.0f, -1.0f, CAspectRatio::eFREE);
    bTextBottom = true;
    bTextBackground = false;
    bScaleUsed = false;
    fScaleFactor = 1.0f;
    iScalePreset = -1;
    iSourceWidth = iSourceHeight = -1;
    // RunCropCaptionScale scales when both target sides are at least 1, so -1 keeps the cropped
    // size.
    iTargetWidth = iTargetHeight = -1;
    iUserWidth = iUserHeight = -1;
    // The middle of the three caption sizes, 0 to 2; DrawCropCaption draws nothing for other
    // values.
    iTextSize = 1;
    strText.clear();
    strFont = QStringLiteral("Arial");
}

void SCropData::SetCrop(float left, float top, float right, float bottom)
{
    // Leaves bCropUsed alone. CalcCropRect does not look at that flag either and applies the
    // rectangle regardless.
    rectCrop.SetValues(left, top, right, bottom);
}

// ---- Pixel rectangle

SCropRect CalcCropRect(const SCropData &crop, int width, int height)
{
    SCropRect r;
    if (width <= 0 || height <= 0)
        return r;
    float left = cropEdgeFraction(crop.rectCrop.Left()), right = cropEdgeFraction(crop.rectCrop.Right());
    float top = cropEdgeFraction(crop.rectCrop.Top()), bottom = cropEdgeFraction(crop.rectCrop.Bottom());
    // An empty or reversed selection stands for the whole picture. This also catches a right or
    // bottom edge that was no number, since it has become 0.
    if (right <= left || bottom <= top) {
        left = top = 0.0f;
        right = bottom = 1.0f;
    }
    // Left and top are the first pixel inside, right and bottom the first one beyond, so width and
    // height are valid far edges. Fractions are cut off: 0.25 to 0.75 of 1000 pixels gives
    // 250..750.
    r.left = std::clamp(int(float(width) * left), 0, width - 1);
    r.right = std::clamp(int(float(width) * right), 1, width);
    r.top = std::clamp(int(float(height) * top), 0, height - 1);
    r.bottom = std::clamp(int(float(height) * bottom), 1, height);
    // A selection thinner than a pixel can lose its whole extent to the cut: 0.501 to 0.509 of 100
    // pixels gives 50..50. Both axes then go back to the full picture, even if just one was empty.
    if (r.Width() < 1 || r.Height() < 1)
        r = SCropRect{0, width, 0, height};
    // The picture's own ratio is that of the picture being cut, at the size it is cut at:
    // the record's value comes from the picture on show, whose sides are rounded at preview
    // size, and would take a row or a column off a whole picture at any other size.
    const bool ownRatio = crop.aspectRatio.eRatio == CAspectRatio::eFREE_AB_FIXED;
    // Even for the picture's own ratio, fAspect still decides whether there is any narrowing. For
    // a whole picture this quotient equals w / h below, so no edge moves.
    const float a = ownRatio && crop.fAspect > 0.0f ? float(width) / float(height) : crop.fAspect;
    if (a > 0.0f && std::isfinite(a)) {
        // Kept for the end of the block. A selection of 101 x 101 with a ratio of 1000 would get
        // top and bottom both at 50, which is no row at all.
        const SCropRect unnarrowed = r;
        const float cx = float(r.left + r.right) * 0.5f;
        const float cy = float(r.top + r.bottom) * 0.5f;
        const float w = float(r.right - r.left);
        const float h = float(r.bottom - r.top);
        // A nearly square picture is not square: its own ratio keeps it whole.
        if (!ownRatio && std::fabs(a - 1.0f) < 0.001f) {
            // The longer side is cut to the shorter one around the centre: 300 x 200 at the origin
            // keeps columns 50..250. The ratio itself is left out, so a value like 1.0004 still
            // gives a square.
            if (w > h) {
                r.left = int(cx - h * 0.5f);
                r.right = int(cx + h * 0.5f);
            } else if (h > w) {
                r.top = int(cy - w * 0.5f);
                r.bottom = int(cy + w * 0.5f);
            }
        } else if (w / h > a) {
            // Too wide: the height stays and the width becomes h * a. A selection of 1000 x 500 at
            // the origin with ratio 1.5 keeps columns 125..875, which is 750 x 500.
            r.left = int(cx - h * 0.5f * a);
            r.right = int(cx + h * 0.5f * a);
        } else if (w / h < a) {
            // Too tall: the width stays and the height becomes w / a. A selection of 600 x 800 at
            // the origin with ratio 1.5 keeps rows 200..600, which is 600 x 400.
            r.top = int(cy - w * 0.5f / a);
            r.bottom = int(cy + w * 0.5f / a);
        }
        // Narrowing stays within the selection apart from float rounding. The edges must not leave
        // the picture, because the crop stage computes its source addresses from them directly.
        cropShiftInside(r.left, r.right, width);
        cropShiftInside(r.top, r.bottom, height);
        // An aspect far beyond the selection's own shape leaves no pixel: the selection
        // goes on unnarrowed.
        if (r.Width() < 1 || r.Height() < 1)
            r = unnarrowed;
    }
    return r;
}

bool CropDataHasWork(const SCropData &crop)
{
    // A caption alone counts as work, even with neither a crop nor a scale chosen.
    return crop.bCropUsed || !crop.strText.isEmpty() || crop.bScaleUsed;
}
