#pragma once
// Edits or shows a colour as three number fields (red, green, blue or hue, saturation,
// lightness) with an optional colour field beside them.

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QWidget>

namespace GUI
{

class CSpinBoxExt;

class CColorElement : public QWidget
{
    Q_OBJECT
public:
    enum EMode { eRGB = 0, eHSL = 1, eFieldOnly = 2 };

    // With a field, its size is ScaledSize(20, 1) square.
    CColorElement(int mode, bool withColorField, QWidget *parent = nullptr);
    // A field size of (0, 0) means no colour field.
    CColorElement(int mode, const QSize &fieldSize, QWidget *parent = nullptr);

    // No signal: only user edits are reported.
    void SetColor(const QColor &color);
    QColor GetColor() const { return m_Color; }
    void SetReadOnly(bool readOnly);

    // The component fields in mode order; null in mode 2.
    CSpinBoxExt *ComponentField(int index) const;
    bool HasColorField() const { return m_pColorField != nullptr; }

signals:
    void SigValueChanged();

protected:
    void changeEvent(QEvent *event) override;

private slots:
    void OnComponentChanged();

private:
    class CNestedColorFieldLabel : public QLabel
    {
    public:
        using QLabel::QLabel;

    protected:
        void showEvent(QShowEvent *event) override;
    };

    void Build(const QSize &fieldSize);
    bool HasAllFields() const { return m_pFields[0] && m_pFields[1] && m_pFields[2]; }
    void ShowComponents();
    void RefreshColorField();

    int m_iMode;
    QColor m_Color;
    CSpinBoxExt *m_pFields[3] = {nullptr, nullptr, nullptr};
    CNestedColorFieldLabel *m_pColorField = nullptr;
    QPixmap m_FieldPixmap;
};

} // namespace GUI
