#pragma once
// The operator catalogue: every post-processing operator a user can put on the stack,
// read from catalogue documents (the built-in ":/operators/PPOperators.xml", then the
// addons' own). An operator is offered when it is visible and of version 2 or below; the
// first document that names a kernel defines it, so a built-in operator wins over an
// addon's operator of the same kernel. The reader keeps only what identifies and sorts
// an operator; the builders of its controls read the operator's element themselves.

#include "pipeline/pp_operator.h"

#include <QColor>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QVector>

class QDomDocument;

// The category colours of the lists (alpha 28), by category 0 tone mapping .. 7 mask;
// entry 8 (equal to 7) colours the panorama filter toggle. The category filter tells an
// item's category by its background colour.
extern const QColor g_OperatorCategoryColors[9];

struct SCatalogueOperator {
    SPPOperator Record; // without parameter records
    QString Type;       // the "type" attribute as written: the operator's group in the lists
    QDomElement Element;
};

class COperatorCatalogue
{
public:
    // The catalogue compiled into the program.
    static QString BuiltInPath();
    // False with an empty document when the file cannot be opened or is not well-formed;
    // only for the latter the error receives the parser's message and place.
    static bool Parse(const QString &path, QDomDocument &document, QString *error);

    // Takes over the offered operators of the document whose kernels the catalogue does
    // not hold yet (letter case ignored) and returns them in document order.
    QVector<SCatalogueOperator> Read(const QDomDocument &document);

    int size() const { return int(m_Operators.size()); }
    const SPPOperator &operator[](int index) const { return m_Operators[index]; }
    const QStringList &Kernels() const { return m_Kernels; }
    bool HasKernel(const QString &kernel) const { return m_Kernels.contains(kernel, Qt::CaseInsensitive); }
    // The kinds of the kernel's parameter records in parameter order (sliders, positions,
    // lines, curves, colours, layer effects, geometry, each kind in document order): what
    // a new stack entry of the operator holds. Empty for a kernel the catalogue lacks.
    QVector<uint32_t> ParameterKinds(const QString &kernel) const;
    // Index of the first operator with the id; 0 when there is none.
    int FindOperator(uint32_t id) const;

private:
    QVector<SPPOperator> m_Operators;
    QStringList m_Kernels;
    QVector<QVector<uint32_t>> m_ParameterKinds; // by catalogue index
};
