#pragma once
// The film types of the dock's film type list: named sets of 25 values (gradation,
// brightness, contrast, palette, colouring, grain and others) that the pipeline applies
// before or after the grey conversion. They are read once from the film type file in the
// program's "settings" folder; the first film type (id 0) stands for none.

#include <QString>
#include <QVector>

#include <array>

class CFilmTypeTable
{
public:
    static constexpr int kMaxFilmTypes = 512;
    static constexpr int kValueCount = 25;
    using Values = std::array<float, kValueCount>;

    // One line of the film type list: a film type with its id, or a separator (id -1).
    struct SLine {
        QString Name;
        int Id = -1;
    };

    // "settings/filmtypes_velquin.xml" below the current folder.
    static QString DefaultPath();

    // Reads the file, replacing what was read before, and prints the names it took. A
    // file that cannot be opened gives no film types; one that is not well-formed gives
    // none either and prints the parser's message.
    void Read(const QString &path);

    const QVector<SLine> &Lines() const { return m_Lines; }
    int Count() const { return int(m_Values.size()); }
    // False for an id the file did not fill.
    bool GetValues(int id, float values[kValueCount]) const;
    // The film type's "grainstrength", 0 for an unknown id.
    float GrainStrength(int id) const;

private:
    QVector<SLine> m_Lines;
    QVector<Values> m_Values;
};
