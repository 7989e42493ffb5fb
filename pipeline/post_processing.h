#pragma once
// One complete set of post-processing settings (the operator stack with every parameter,
// the grey conversion's colour filter, the film type, the structure detection, a name
// and the preset file it belongs to) and the run that renders it onto the current image.
// Every preset box owns a set; the main window keeps the current one. The result buffers
// the runs work on belong to no single set and are static.

#include "pp_operator.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstddef>
#include <cstdint>

class CExposureSeries;
class MP_CalculationScope;
class PP_RunStamp;
class QPixmap;
struct MP_CalcModes;
struct MP_Params;

class CPostProcessing
{
public:
    CPostProcessing();
    virtual ~CPostProcessing();

    CPostProcessing(const CPostProcessing &) = default;
    CPostProcessing &operator=(const CPostProcessing &) = default;

    // ---- Names
    void SetName(const QString &name) { m_DisplayName = name; }
    void SetCategory(const QString &category) { m_Category = category; }
    void SetFilePath(const QString &path) { m_FilePath = path; }
    const QString &GetName() const { return m_DisplayName; }
    const QString &GetCategory() const { return m_Category; }
    const QString &GetFilePath() const { return m_FilePath; }
    // The name as typed for the user's own presets ("user"), else translated.
    QString GetDisplayName() const;
    // Translated category, a blank and the display name; the display name alone without
    // a category.
    QString GetFullDisplayName() const;
    const QString &GetTranslatedSearchTag() const { return m_TranslatedSearchTag; }
    const QString &GetSearchTag() const { return m_SearchTag; }
    void SetSearchTag(const QString &tag);

    // ---- Settings
    void SetFilterHue(float hue) { m_FilterHue = hue; }
    void SetFilterStrength(float strength) { m_FilterStrength = strength; }
    float GetFilterHue() const { return m_FilterHue; }
    float GetFilterStrength() const { return m_FilterStrength; }
    void SetFilmType(int filmType) { m_FilmType = filmType; }
    int GetFilmType() const { return m_FilmType; }
    float GetFilmTypeIntensity() const { return m_FilmTypeIntensity; }
    float GetFilmTypeGraining() const { return m_FilmTypeGraining; }
    void SetStructureDetection(int type, float smoothing, float value1, float value2, float value3, float value4,
                               bool active, uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4);
    bool IsStructureDetectionOn() const { return m_StructureActive; }
    // Stores the series and makes it the application-wide current series.
    void SetExposureSeries(CExposureSeries *series);
    CExposureSeries *GetExposureSeries() const { return m_pExposureSeries; }

    QVector<SPPOperator> &Operators() { return m_Operators; }
    const QVector<SPPOperator> &Operators() const { return m_Operators; }

    // Marks for the dock's list item of operator n: layer-effect class (0..4) in the low
    // bits, 0x80 when a geometry set is in use; 0xffff when there is nothing to mark.
    uint16_t GetOperatorMarks(int n) const;
    // Group name of parameter n in a preset file ("Parameter_0" .. "Parameter_f"); empty
    // from 16 on.
    static QString GetParameterKey(int n);

    // ---- Preset files
    // Reads the file at the file path into the set (with the append flag: appends its
    // operators and leaves the header alone). False when an operator was dropped or the
    // file was refused; a refused file leaves the set as it was. `messages`, when given,
    // receives what was dropped, repaired or why the file was refused.
    bool LoadPreset(QStringList *messages = nullptr);
    // Writes the set to its file path. With `userCopy` a preset that is not the user's own
    // is written as one, dated now. False, with the cause in `problem`, when the file could
    // not be written whole; the earlier file is then as it was.
    bool SavePreset(bool userCopy, QString *problem = nullptr);
    bool SavePresetAs(const QString &path, bool userCopy, QString *problem = nullptr);
    // Appends the operators of another preset file (to combine two presets).
    bool AppendPreset(const QString &path, QStringList *messages = nullptr);

    // ---- Flags
    bool m_bAppendFlag = false;
    // The main window's own refresh requests.
    bool recalcRequested = false;
    // A setting the run uses changed; cleared by every run that is not a thumbnail run.
    bool settingsChanged = false;
    // The change was one a preset file does not hold (the dock's special areas), so the
    // highlighted preset box keeps its reset and save buttons as they are; cleared by the
    // main window's update.
    bool changeOutsidePreset = false;
    uint32_t m_TimeStamp = 0;

    // ---- The run
    // Renders the set onto the full (or thumbnail) result buffer in place.
    void Process(int fullWidth, int fullHeight, bool thumbnail);
    // The same run on an image of the caller's (w x h RGB48, in place); a thumbnail run
    // touches neither result buffer, so it may run on a worker thread while no other
    // calculation runs.
    void ProcessImage(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int w, int h);
    // Takes the grey-conversion and film-type values from the dock, when it exists.
    void TakeDockSettings();

    // Stack helpers (also used to predict which runs stay on the graphics card).
    static bool IsOperatorEffective(const SPPOperator &op);
    bool IsPreviousKernelCPUOnly(int k) const;
    bool IsNextKernelCPUOnly(int k) const;
    // Runs the active operators of the stack on the image; `unprocessed` may be null.
    void ProcessOperatorStack(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int width, int height,
                              uint16_t *unprocessed);

    // Film type, colour tones and virtual detail.
    void ProcessFilmType(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int width, int height);
    void ProcessColorTones(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int width, int height,
                           int toneType, float opacity, float saturation);
    void ProcessVirtualDetail(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int width,
                              int height);

    // Optimisers: estimate from the image, add the user's learned offset, run a few
    // operators with fixed settings. Noise early in a run; gamma, contrast, colour and
    // sharpness late, after the stack and the blends.
    void ProcessDeNoiseOptimizer(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int width,
                                 int height);
    void ProcessOptimizers(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int width, int height);

    // ---- Result buffers
    static void PrepareResultBuffer(const uint16_t *source, QSize sourceSize, QSize boxSize, bool thumbnail);
    static uint16_t *GetResultBuffer();
    static QSize GetResultSize();
    // The result as the screen shows it: with the focus-peaking marks of its run, which
    // are a viewing aid and never part of the result buffer (saving, send-to, printing,
    // undo points and the kept results read that); the result buffer itself when its run
    // drew no marks. Of the result's size; valid until the next run.
    static uint16_t *GetScreenResultBuffer();
    static uint16_t *GetThumbnailResultBuffer();
    static QSize GetThumbnailResultSize();
    // The screen's picture of the full result (GetScreenResultBuffer) or of the thumbnail.
    static QPixmap CreateResultPixmap(bool takeBorderColour, bool thumbnail);
    // Also releases the kept results.
    static void ReleaseResultBuffers();
    // ---- Kept results: the last full-size result and the last preview result of a run on
    // the result buffer, each with the stamp of everything the run read; a later run with
    // the same stamp takes them instead of calculating.
    // Frees both (the document closed or was replaced, or memory is short).
    static void ReleaseKeptResults();
    // Bytes the kept results hold (6 per pixel each).
    static size_t GetKeptResultBytes();
    // Runs that really calculated a full-size result since the program started.
    static uint64_t GetFullSizeCalculationCount();
    // The colour the view frames the result in.
    static void GetResultBorderColor(uint8_t *red, uint8_t *green, uint8_t *blue);

    // A fresh parameter record of the runs: all zero, then the preview scaling factor,
    // the luminance weights, the kernel exponent and the loop step.
    static void InitParams(MP_Params &params, int fullWidth, int fullHeight, int width, int height);

private:
    // The run of Process and ProcessImage; with keep, a result kept with the run's stamp
    // stands in for the calculation, and a calculated one is kept.
    void RunOnImage(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int w, int h, bool keep);
    void RunStages(int fullWidth, int fullHeight, bool thumbnail, uint16_t *image, int w, int h, bool quiet,
                   MP_CalculationScope &calculation);
    PP_RunStamp RunStamp(int fullWidth, int fullHeight, bool thumbnail, const uint16_t *image, int w, int h,
                         const MP_CalcModes &modes, int calcMode) const;
    void RunFilmGrain(int fullWidth, int fullHeight, uint16_t *image, int width, int height);
    // The screen's copy of the result buffer's run, marked at the threshold (0..65535);
    // a threshold below 0 leaves the screen showing the result as it is.
    static void MarkScreenCopy(const uint16_t *image, int width, int height, int threshold);
    void ApplyProtectionMask(int code, uint16_t *image, int width, int height);
    void PrepareProtectionMask(int code, uint16_t *image, int fullWidth, int fullHeight, int width, int height);

    QVector<SPPOperator> m_Operators;
    QString m_DisplayName;
    QString m_Category;
    QString m_FilePath;
    float m_FilterHue = 0.0f;
    float m_FilterStrength = 0.0f;
    int32_t m_StructureType = 0;
    float m_StructureSmoothing = 0.0f;
    float m_StructureValues[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_StructureColours[4] = {0xffffff, 0xffffff, 0xffffff, 0xffffff};
    bool m_StructureActive = false;
    int32_t m_FilmType = 0;
    float m_FilmTypeIntensity = 0.0f;
    float m_FilmTypeGraining = 0.0f;
    CExposureSeries *m_pExposureSeries = nullptr;
    QString m_TranslatedSearchTag{QLatin1String("")};
    QString m_SearchTag;
};

// The series being processed, application-wide; replaced by every SetExposureSeries.
extern CExposureSeries *g_pCurrentExposureSeries;
