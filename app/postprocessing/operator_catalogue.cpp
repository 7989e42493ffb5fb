#include "postprocessing/operator_catalogue.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomNodeList>
#include <QFile>

#include <utility>

const QColor g_OperatorCategoryColors[9] = {
    QColor(255, 127, 57, 28), QColor(248, 255, 57, 28),  QColor(118, 255, 57, 28),
    QColor(57, 255, 211, 28), QColor(57, 99, 255, 28),   QColor(187, 57, 255, 28),
    QColor(255, 57, 178, 28), QColor(128, 128, 128, 28), QColor(128, 128, 128, 28),
};

namespace
{

bool Flag(const QDomElement &element, const char *name)
{
    return element.attribute(QLatin1String(name)) == QLatin1String("1");
}

// C-locale integer; what does not parse reads 0.
int Integer(const QDomElement &element, const char *name)
{
    return element.attribute(QLatin1String(name)).toInt();
}

// The category of a type text; -1 for a text the catalogue does not know.
int CategoryOf(const QString &type)
{
    static const char *const names[] = {"tonemapping", "enhance", "geometry", "exposure",
                                        "color",       "smooth",  "artwork",  "mask"};
    for (int category = 0; category < 8; ++category)
        if (type == QLatin1String(names[category]))
            return category;
    return -1;
}

// The kinds of an operator element's parameter records, as its controls are laid out.
QVector<uint32_t> ParameterKindsOf(const QDomElement &element)
{
    static const struct {
        const char *name;
        uint32_t kind;
    } order[] = {{"slider", eSLIDER}, {"position", ePOS}, {"line", eLINE},   {"spline", eSPLINE},
                 {"color", eCOLOR},   {"combo", eCOMBO},  {"geometry", eGEO}};
    QVector<uint32_t> kinds;
    for (const auto &o : order)
        kinds.insert(kinds.size(), element.elementsByTagName(QLatin1String(o.name)).size(), o.kind);
    return kinds;
}

} // namespace

QString COperatorCatalogue::BuiltInPath()
{
    // A static library's resources must be registered explicitly or the linker drops them.
    static const bool registered = [] {
        Q_INIT_RESOURCE(operators);
        return true;
    }();
    (void)registered;
    return QStringLiteral(":/operators/PPOperators.xml");
}

bool COperatorCatalogue::Parse(const QString &path, QDomDocument &document, QString *error)
{
    document = QDomDocument();
    QFile file(path);
    if (error)
        error->clear();
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, &message, &line, &column)) {
        if (error)
            *error = QStringLiteral("%1 at line %2 column %3").arg(message).arg(line).arg(column);
        document = QDomDocument();
        return false;
    }
    return true;
}

QVector<SCatalogueOperator> COperatorCatalogue::Read(const QDomDocument &document)
{
    QVector<SCatalogueOperator> accepted;
    // An unknown type takes the category of the operator accepted before it; the first
    // operator of a document has none before it and counts as an enhance operator, which
    // keeps it under a category filter toggle.
    int previousCategory = ePP_ENHANCE;
    const QDomNodeList elements = document.documentElement().elementsByTagName(QStringLiteral("operator"));
    // A record carries its parameter table inline (tens of kilobytes): room for every
    // element at once spares the copies of a growing list.
    accepted.reserve(elements.size());
    m_Operators.reserve(m_Operators.size() + elements.size());
    m_Kernels.reserve(m_Kernels.size() + elements.size());
    for (int i = 0; i < elements.size(); ++i) {
        const QDomElement element = elements.at(i).toElement();
        if (!Flag(element, "visible") || Integer(element, "version") > 2)
            continue;
        const QString kernel = element.attribute(QStringLiteral("kernel"));
        if (HasKernel(kernel))
            continue;

        SCatalogueOperator entry;
        entry.Element = element;
        entry.Type = element.attribute(QStringLiteral("type"));
        const int category = CategoryOf(entry.Type);
        previousCategory = category >= 0 ? category : previousCategory;

        SPPOperator &op = entry.Record;
        op.Kernel = kernel;
        op.uiId = PP_OperatorId(kernel);
        op.Name = QCoreApplication::translate("PPOperators.xml",
                                              element.attribute(QStringLiteral("name")).toUtf8().constData());
        op.eType = previousCategory;
        op.bActive = true;
        op.iprecalcSmooth = Integer(element, "precalcSmooth");
        op.bReadBWPoint = Flag(element, "readBWpoint");
        op.bCalcBW = Flag(element, "calcBW");
        op.bCalcGradation = Flag(element, "calcGradation");
        op.bPano = Flag(element, "pano");

        m_Kernels.append(kernel);
        m_Operators.append(op);
        m_ParameterKinds.append(ParameterKindsOf(element));
        accepted.append(std::move(entry));
    }
    return accepted;
}

QVector<uint32_t> COperatorCatalogue::ParameterKinds(const QString &kernel) const
{
    for (qsizetype index = 0; index < m_Kernels.size(); ++index)
        if (m_Kernels[index].compare(kernel, Qt::CaseInsensitive) == 0)
            return m_ParameterKinds[index];
    return {};
}

int COperatorCatalogue::FindOperator(uint32_t id) const
{
    for (int index = 0; index < m_Operators.size(); ++index)
        if (m_Operators[index].uiId == id)
            return index;
    return 0;
}
