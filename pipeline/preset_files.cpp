// Reading and writing preset files. The reader is the one place where a preset from a
// user or an addon enters the program, so every number it takes from the file is checked
// before it decides a size, an index or a loop bound.

#include "preset_files.h"

#include "guarded_ini.h"

#include "platform/atomic_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>

namespace {

constexpr int kParameterKinds = 7;
// How many values the reader takes at most, by parameter kind (slider, position, spline,
// colour, line, layer effect, geometry).
constexpr int kValuesByKind[kParameterKinds] = {1, 2, 12, 5, 4, 2, 256};
static_assert(kValuesByKind[eGEO] == PP_PARAMETER_VALUES);

// Stored values: unsigned thousandths as the format defines them, plus negative
// thousandths, which this writer uses for values below 0.
constexpr int64_t kLowestStored = std::numeric_limits<int32_t>::min();
constexpr int64_t kHighestStored = std::numeric_limits<uint32_t>::max();

QString operatorGroup(int i)
{
    return QStringLiteral("Operator_%1").arg(i, 6, 10, QLatin1Char('0'));
}

// The operator number of a group named "Operator_" and six decimal digits, else -1.
int operatorNumber(const QString &group)
{
    static const QString prefix = QStringLiteral("Operator_");
    if (group.size() != prefix.size() + 6 || !group.startsWith(prefix))
        return -1;
    int number = 0;
    for (qsizetype i = prefix.size(); i < group.size(); ++i) {
        const char16_t c = group[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + int(c - u'0');
    }
    return number;
}

// A whole number from a key; false when the key is missing or holds anything else.
bool readWhole(const QSettings &settings, const QString &key, int64_t *out)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return false;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return false;
    *out = number;
    return true;
}

// An int-sized key; 0 when missing, not a number or out of range.
int32_t readInt(const QSettings &settings, const QString &key)
{
    int64_t number = 0;
    if (!readWhole(settings, key, &number) || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max())
        return 0;
    return int32_t(number);
}

class PresetReader
{
public:
    PresetReader(const QString &path, const PresetKernelCheck &isKnownKernel,
                 const PresetParameterKinds &catalogueKinds)
        : m_Path(path), m_IsKnownKernel(isKnownKernel), m_CatalogueKinds(catalogueKinds)
    {
    }

    SPresetReadResult read()
    {
        if (!checkFile())
            return std::move(m_Result);
        // Presets come from other users and addons: read without Qt's own value decoding,
        // which allocates whatever count a stored value names.
        QSettings settings(m_Path, GuardedIniFormat());
        if (settings.status() != QSettings::NoError) {
            refuse(QStringLiteral("the file is damaged"));
            return std::move(m_Result);
        }
        // Even a preset without operators has its header; a file without a single key
        // is something else (or a copy that never got written).
        if (settings.allKeys().isEmpty()) {
            refuse(QStringLiteral("the file holds no preset"));
            return std::move(m_Result);
        }
        readHeader(settings);
        readOperators(settings);
        return std::move(m_Result);
    }

private:
    void note(const QString &text) { m_Result.Messages.append(m_Path + QStringLiteral(" - ") + text); }

    void refuse(const QString &reason)
    {
        m_Result.Status = EPresetReadStatus::Refused;
        m_Result.Header = SPresetHeader();
        m_Result.Operators.clear();
        note(QStringLiteral("Preset refused: ") + reason);
    }

    void skip(const QString &text)
    {
        m_Result.Status = EPresetReadStatus::Incomplete;
        note(text);
    }

    // QSettings reads a file it cannot open as an empty one; tell these apart from an
    // empty preset, and keep absurd sizes out of memory.
    bool checkFile()
    {
        const QFileInfo info(m_Path);
        if (!info.exists()) {
            refuse(QStringLiteral("the file does not exist"));
            return false;
        }
        if (!info.isFile()) {
            refuse(QStringLiteral("not a file"));
            return false;
        }
        if (info.size() > PP_PRESET_MAX_FILE_SIZE) {
            refuse(QStringLiteral("the file is too large (%1 bytes)").arg(info.size()));
            return false;
        }
        QFile file(m_Path);
        if (!file.open(QIODevice::ReadOnly)) {
            refuse(QStringLiteral("the file cannot be read"));
            return false;
        }
        return true;
    }

    void readHeader(QSettings &settings)
    {
        SPresetHeader &header = m_Result.Header;
        // Written unsigned; older writers may have stored it signed, so take both.
        int64_t stamp = 0;
        if (readWhole(settings, QStringLiteral("TimeStamp"), &stamp) && stamp >= kLowestStored &&
            stamp <= kHighestStored)
            header.TimeStamp = uint32_t(stamp);
        header.DisplayName = settings.value(QStringLiteral("DisplayName")).toString();
        header.Category = settings.value(QStringLiteral("Category")).toString();

        // Some files spell the key "Searchtag"; prefer the exact spelling when both exist.
        const QStringList keys = settings.childKeys();
        QString searchKey;
        for (const QString &key : keys) {
            if (key.compare(QLatin1String("SearchTag"), Qt::CaseInsensitive) != 0)
                continue;
            if (searchKey.isEmpty() || key == QLatin1String("SearchTag"))
                searchKey = key;
        }
        if (!searchKey.isEmpty()) {
            header.bHasSearchTag = true;
            header.SearchTag = settings.value(searchKey).toString();
        }
    }

    void readOperators(QSettings &settings)
    {
        // Operators are taken in the order of their numbers. Groups of other names are
        // no operators and are passed over; a missing number is reported and the
        // operators after it are still read.
        std::map<int, QString> numbered;
        const QStringList groups = settings.childGroups();
        for (const QString &group : groups) {
            const int number = operatorNumber(group);
            if (number >= 0)
                numbered.emplace(number, group);
        }

        m_Result.Operators.reserve(qsizetype(std::min<size_t>(numbered.size(), PP_PRESET_MAX_OPERATORS)));
        int expected = 0;
        int taken = 0;
        for (const auto &[number, group] : numbered) {
            if (taken == PP_PRESET_MAX_OPERATORS) {
                skip(QStringLiteral("%1 operators beyond the first %2 skipped")
                         .arg(int(numbered.size()) - taken)
                         .arg(PP_PRESET_MAX_OPERATORS));
                break;
            }
            if (number != expected) {
                note(number == expected + 1
                         ? QStringLiteral("%1 missing").arg(operatorGroup(expected))
                         : QStringLiteral("%1 to %2 missing").arg(operatorGroup(expected), operatorGroup(number - 1)));
            }
            expected = number + 1;
            ++taken;
            settings.beginGroup(group);
            readOperator(settings, group);
            settings.endGroup();
        }
    }

    void readOperator(QSettings &settings, const QString &group)
    {
        // Some 260 kB; built in place at the end of the list and taken back when the
        // operator turns out to be unusable.
        m_Result.Operators.append(SPPOperator());
        SPPOperator &op = m_Result.Operators.last();
        if (!fillOperator(settings, group, op))
            m_Result.Operators.removeLast();
    }

    bool fillOperator(QSettings &settings, const QString &group, SPPOperator &op)
    {
        op.Kernel = settings.value(QStringLiteral("Kernel")).toString();
        if (op.Kernel.isEmpty()) {
            skip(group + QStringLiteral(" skipped: no kernel name"));
            return false;
        }
        if (m_IsKnownKernel && !m_IsKnownKernel(op.Kernel)) {
            skip(QStringLiteral("Missing Effect: ") + op.Kernel);
            return false;
        }
        op.uiId = PP_OperatorId(op.Kernel);
        op.eType = readInt(settings, QStringLiteral("eType"));
        op.bActive = settings.value(QStringLiteral("bActive")).toBool();
        op.iprecalcSmooth = readInt(settings, QStringLiteral("iprecalcSmooth"));
        op.bReadBWPoint = settings.value(QStringLiteral("bReadBWPoint")).toBool();
        op.bCalcBW = settings.value(QStringLiteral("bCalcBW")).toBool();
        op.bCalcGradation = settings.value(QStringLiteral("bCalcGradation")).toBool();

        // Record j fills parameter row j of the run, so the records must follow each other
        // without a gap and each must be of a known kind; a broken list would hand every
        // later value to the wrong row, and the operator is left out instead.
        const QStringList children = settings.childGroups();
        int present = 0;
        for (int j = 0; j < PP_PRESET_MAX_PARAMETERS; ++j)
            if (children.contains(PP_PresetParameterKey(j)))
                ++present;
        int count = 0;
        while (count < PP_PRESET_MAX_PARAMETERS && children.contains(PP_PresetParameterKey(count)))
            ++count;
        if (count != present) {
            skip(group + QStringLiteral(" skipped: %1 missing").arg(PP_PresetParameterKey(count)));
            return false;
        }

        // The catalogue decides what each row means to the operator: a value stored under
        // another kind would escape the range of the control that row has.
        const QVector<uint32_t> kinds = m_CatalogueKinds ? m_CatalogueKinds(op.Kernel) : QVector<uint32_t>();
        if (!kinds.isEmpty() && count > kinds.size()) {
            note(group + QStringLiteral(": %1 to %2 left out, the operator has %3 parameters")
                             .arg(PP_PresetParameterKey(int(kinds.size())), PP_PresetParameterKey(count - 1))
                             .arg(kinds.size()));
            count = int(kinds.size());
        }

        bool hasGeometry = false;
        for (int j = 0; j < count; ++j) {
            const QString key = PP_PresetParameterKey(j);
            settings.beginGroup(key);
            const bool read =
                readParameter(settings, group + QLatin1Char('/') + key, kinds.isEmpty() ? -1 : int64_t(kinds[j]), op);
            settings.endGroup();
            if (!read)
                return false;
            hasGeometry = hasGeometry || op.Parameters.last().eType == eGEO;
        }

        // The rows the file lacks, as the catalogue has them and with the zeros a run gives
        // a missing row: a geometry record added elsewhere would stand in another row's
        // place and change its kind with every save.
        for (qsizetype j = op.Parameters.size(); j < kinds.size(); ++j) {
            op.Parameters.append(SPPParameter());
            op.Parameters.last().eType = kinds[j];
            if (kinds[j] == eGEO)
                m_Result.Messages.append(op.Kernel + QStringLiteral(" - added missing eGEO Param"));
            else
                note(group + QLatin1Char('/') + PP_PresetParameterKey(int(j)) +
                     QStringLiteral(" missing, added with zeros as kind %1").arg(kinds[j]));
        }

        // Every operator carries a geometry record, so that shapes can be added to it and
        // a later save keeps it; there is room for it below the format's limit only. An
        // operator the catalogue describes has the records the catalogue gives it.
        if (kinds.isEmpty() && !hasGeometry && op.Parameters.size() < PP_PRESET_MAX_PARAMETERS) {
            SPPParameter geometry;
            geometry.eType = eGEO;
            op.Parameters.append(geometry);
            m_Result.Messages.append(op.Kernel + QStringLiteral(" - added missing eGEO Param"));
        }
        return true;
    }

    // `catalogueKind`: the kind the catalogue gives the row, -1 when it does not say.
    bool readParameter(QSettings &settings, const QString &name, int64_t catalogueKind, SPPOperator &op)
    {
        int64_t kind = 0; // a record without a kind is a slider
        if (settings.contains(QStringLiteral("eType")) && !readWhole(settings, QStringLiteral("eType"), &kind))
            kind = -1;
        if (kind < 0 || kind >= kParameterKinds) {
            skip(name + QStringLiteral(" skipped: unknown parameter kind"));
            return false;
        }
        const bool described = catalogueKind >= 0 && catalogueKind < kParameterKinds;
        if (described && kind != catalogueKind) {
            note(name + QStringLiteral(": stored as kind %1, read as kind %2 as the catalogue gives it")
                            .arg(kind)
                            .arg(catalogueKind));
            kind = catalogueKind;
        }

        op.Parameters.append(SPPParameter());
        SPPParameter &parameter = op.Parameters.last();
        parameter.eType = uint32_t(kind);

        const int length = std::clamp(settings.beginReadArray(QStringLiteral("pfValues")), 0, kValuesByKind[kind]);
        int unreadable = 0;
        for (int k = 0; k < length; ++k) {
            settings.setArrayIndex(k);
            const QString key = QStringLiteral("uiValue");
            if (!settings.contains(key))
                continue; // values of 0 are not stored
            int64_t stored = 0;
            if (readWhole(settings, key, &stored) && stored >= kLowestStored && stored <= kHighestStored)
                parameter.pfValues[k] = PP_DecodePresetValue(stored);
            else
                ++unreadable;
        }
        settings.endArray();
        if (unreadable > 0)
            note(name + QStringLiteral(": %1 unreadable values taken as 0").arg(unreadable));
        if (described)
            holdToControlRange(name, parameter);
        return true;
    }

    // A value whose stored thousandths lie in its control's range stays as read (100 %
    // is stored as 100000 and reads a little above 100, as the controls keep it too);
    // any other is held to the range, as a file holds the held value, so that a save and
    // a second reading give it back unchanged.
    void holdToControlRange(const QString &name, SPPParameter &parameter)
    {
        float held[PP_PARAMETER_VALUES];
        std::copy(std::begin(parameter.pfValues), std::end(parameter.pfValues), held);
        if (PP_HoldToControlRange(parameter.eType, held) == 0)
            return;
        int changed = 0;
        for (int k = 0; k < PP_PARAMETER_VALUES; ++k) {
            if (PP_EncodePresetValue(held[k]) == PP_EncodePresetValue(parameter.pfValues[k]))
                continue;
            parameter.pfValues[k] = PP_DecodePresetValue(PP_EncodePresetValue(held[k]));
            ++changed;
        }
        if (changed > 0)
            note(name + QStringLiteral(": %1 values held to the range of the control").arg(changed));
    }

    QString m_Path;
    const PresetKernelCheck &m_IsKnownKernel;
    const PresetParameterKinds &m_CatalogueKinds;
    SPresetReadResult m_Result;
};

} // namespace

QString PP_PresetParameterKey(int n)
{
    if (n >= 0 && n < 10)
        return QStringLiteral("Parameter_%1").arg(n);
    if (n >= 10 && n < PP_PRESET_MAX_PARAMETERS)
        return QStringLiteral("Parameter_") + QLatin1Char(char('a' + n - 10));
    return QString();
}

int64_t PP_EncodePresetValue(float value)
{
    const float scaled = value * 1000.0f;
    if (std::isnan(scaled))
        return 0;
    // Both bounds are exact in single precision only as 2^32 and -2^31.
    if (scaled >= 4294967296.0f)
        return kHighestStored;
    if (scaled <= -2147483648.0f)
        return kLowestStored;
    return int64_t(scaled);
}

float PP_DecodePresetValue(int64_t thousandths)
{
    // Single precision on both sides: every stored number up to 8192004 reads back to a
    // value that encodes to the same number again, so files survive repeated saves.
    return float(thousandths) * 0.001f;
}

SPresetReadResult PP_ReadPresetFile(const QString &path, const PresetKernelCheck &isKnownKernel,
                                    const PresetParameterKinds &catalogueKinds)
{
    return PresetReader(path, isKnownKernel, catalogueKinds).read();
}

bool PP_WritePresetFile(const QString &path, const SPresetHeader &header, const QVector<SPPOperator> &operators,
                        QString *problem)
{
    QString surplus;
    // A preset is replaced only by a whole new file: an interrupted save or a full disk
    // leaves the previous preset intact.
    QString cause;
    const bool written = qm::platform::writeIniFileAtomically(
        path,
        [&](QSettings &settings) {
            settings.setValue(QStringLiteral("TimeStamp"), uint(header.TimeStamp));
            settings.setValue(QStringLiteral("DisplayName"), header.DisplayName);
            settings.setValue(QStringLiteral("Category"), header.Category);
            settings.setValue(QStringLiteral("SearchTag"), header.SearchTag);
            settings.setValue(QStringLiteral("VersionMajor"), 7);
            settings.setValue(QStringLiteral("VersionMinor"), 23);
            settings.setValue(QStringLiteral("VersionBuild"), 3822);
            settings.setValue(QStringLiteral("VersionFamily"), 2);

            // The reader takes no more than this; a longer stack would not come back whole.
            const int operatorCount = int(std::min<qsizetype>(operators.size(), PP_PRESET_MAX_OPERATORS));
            if (operators.size() > operatorCount)
                surplus = QStringLiteral("only the first %1 operators were written").arg(PP_PRESET_MAX_OPERATORS);

            for (int i = 0; i < operatorCount; ++i) {
                const SPPOperator &op = operators[i];
                settings.beginGroup(operatorGroup(i));
                settings.setValue(QStringLiteral("Kernel"), op.Kernel);
                settings.setValue(QStringLiteral("eType"), op.eType);
                settings.setValue(QStringLiteral("bActive"), op.bActive);
                settings.setValue(QStringLiteral("iprecalcSmooth"), op.iprecalcSmooth);
                settings.setValue(QStringLiteral("bReadBWPoint"), op.bReadBWPoint);
                settings.setValue(QStringLiteral("bCalcBW"), op.bCalcBW);
                settings.setValue(QStringLiteral("bCalcGradation"), op.bCalcGradation);

                // Only 16 records have a group name; writing more would land in the operator's
                // own group and overwrite its keys.
                const int parameterCount = int(std::min<qsizetype>(op.Parameters.size(), PP_PRESET_MAX_PARAMETERS));
                if (op.Parameters.size() > parameterCount && surplus.isEmpty())
                    surplus = QStringLiteral("%1 has more than %2 parameter records")
                                  .arg(operatorGroup(i))
                                  .arg(PP_PRESET_MAX_PARAMETERS);

                for (int j = 0; j < parameterCount; ++j) {
                    const SPPParameter &parameter = op.Parameters[j];
                    settings.beginGroup(PP_PresetParameterKey(j));
                    settings.setValue(QStringLiteral("eType"), uint(parameter.eType));
                    // Trailing zeros take no room; NaN counts as a value.
                    int length = PP_PARAMETER_VALUES;
                    while (length > 0 && parameter.pfValues[length - 1] == 0.0f)
                        --length;
                    settings.beginWriteArray(QStringLiteral("pfValues"), length);
                    for (int k = 0; k < length; ++k) {
                        if (parameter.pfValues[k] == 0.0f)
                            continue;
                        settings.setArrayIndex(k);
                        settings.setValue(QStringLiteral("uiValue"),
                                          qlonglong(PP_EncodePresetValue(parameter.pfValues[k])));
                    }
                    settings.endArray();
                    settings.endGroup();
                }
                settings.endGroup();
            }
        },
        &cause);
    if (!written) {
        if (problem)
            *problem = cause;
        return false;
    }
    if (!surplus.isEmpty()) {
        if (problem)
            *problem = surplus;
        return false;
    }
    return true;
}
