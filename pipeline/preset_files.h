#pragma once
// The preset file: a Qt ini file with a few header keys and one group "Operator_%06i" per
// operator of a stack, each with its switches and up to 16 parameter groups whose values
// are stored as whole thousandths.
//
// Preset files come from users and addons, so the reader treats them as untrusted: it
// never writes outside a parameter record, bounds every count it takes from the file,
// and says what it dropped or why it refused a file. It needs QtCore only, so that it can
// be exercised on its own.

#include "pp_operator.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>

// Header keys of a preset file.
struct SPresetHeader {
    uint32_t TimeStamp = 0; // UTC seconds since 1970
    QString DisplayName;
    QString Category; // "user" marks the user's own presets
    QString SearchTag;
    bool bHasSearchTag = false; // the file holds a search-tag key
};

enum class EPresetReadStatus {
    Complete,   // every operator of the file was taken over
    Incomplete, // at least one operator was skipped; the others were read
    Refused,    // the file was not read at all
};

struct SPresetReadResult {
    EPresetReadStatus Status = EPresetReadStatus::Complete;
    SPresetHeader Header;
    QVector<SPPOperator> Operators;
    // One line per finding, in file order: skipped operators with their reason, gaps in
    // the numbering, repairs, or the reason of a refusal.
    QStringList Messages;
};

// Answers whether the program has an operator of the given kernel name.
using PresetKernelCheck = std::function<bool(const QString &kernel)>;
// The kinds of the parameter records the operator catalogue gives the kernel's operator,
// in parameter order; empty when the catalogue does not describe the kernel.
using PresetParameterKinds = std::function<QVector<uint32_t>(const QString &kernel)>;

// Reads the preset file at `path`. Operators whose kernel `isKnownKernel` rejects (when
// given), whose kernel name is empty or whose parameter groups are broken are skipped.
// A missing, unreadable, malformed or absurdly large file is refused.
//
// Where `catalogueKinds` describes an operator, its records are read as the catalogue
// has them: a record stored with another kind is read as the catalogue's kind, records
// beyond the catalogue's are left out, missing ones are added with zeros, and every value
// is held to the range of its control (PP_HoldToControlRange); each such repair is
// reported. Without a description the values are taken as stored, and only a missing
// geometry record is added.
SPresetReadResult PP_ReadPresetFile(const QString &path, const PresetKernelCheck &isKnownKernel = {},
                                    const PresetParameterKinds &catalogueKinds = {});

// Writes a preset file at `path`, replacing every key it held; the earlier file is replaced
// only by a whole new one. False when the file could not be written (the earlier file is
// then as it was) or an operator had more parameter records than the format holds (the
// surplus records are left out); `problem` then says why.
bool PP_WritePresetFile(const QString &path, const SPresetHeader &header, const QVector<SPPOperator> &operators,
                        QString *problem = nullptr);

// Group name of parameter record n: "Parameter_0" .. "Parameter_9", "Parameter_a" ..
// "Parameter_f"; empty from 16 on.
QString PP_PresetParameterKey(int n);

// Value encoding: the value times 1000 in single precision, truncated towards zero.
// Values below 0 are kept as negative thousandths; NaN is stored as 0 and values beyond
// the stored range are clamped to it.
int64_t PP_EncodePresetValue(float value);
float PP_DecodePresetValue(int64_t thousandths);

// Bounds of what the reader accepts.
constexpr int PP_PRESET_MAX_OPERATORS = 256;
constexpr int PP_PRESET_MAX_PARAMETERS = 16;
constexpr qint64 PP_PRESET_MAX_FILE_SIZE = 64 * 1024 * 1024;
