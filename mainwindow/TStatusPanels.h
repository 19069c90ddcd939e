#pragma once

#include <QString>
#include <QWidget>

#include <array>

// The main window's status bar: four sunken panels side by side, the last one taking what is
// left. The frame sets the widths of the first three and the texts; a child widget (the fetch
// progress bar) may lie over a panel.
class TStatusPanels : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPanels = 4;

    explicit TStatusPanels(QWidget *parent = nullptr);

    void SetPanelWidths(int panel0, int panel1, int panel2);
    int PanelWidth(int panel) const;
    void SetText(int panel, const QString &text);
    QString Text(int panel) const { return m_texts.at(panel); }
    // The text as the panel draws it: cut with an ellipsis where the panel is too narrow.
    QString ShownText(int panel) const;
    // The rectangle of the panels' items inside the bar: their top and height.
    QRect ItemRect(int panel) const;

    QSize sizeHint() const override;

signals:
    void PanelDoubleClicked(int panel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    std::array<int, 3> m_widths{100, 100, 100};
    std::array<QString, kPanels> m_texts;
};
