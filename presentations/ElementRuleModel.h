#pragma once

#include "core/PresentationSets.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStyledItemDelegate>

class TElementsInfo;

// The rule list of the table settings dialog: "Regel" plainly, "Presentatie" in the rule's own
// style on its own background. It keeps no rows: the rules are read when drawn.
class ElementRuleModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    ElementRuleModel(const PresentationSets::RuleList &rules, const TElementsInfo *catalogue,
                     QObject *parent = nullptr);

    // The list's font, the base of the "Presentatie" samples.
    void SetListFont(const QFont &font) { m_font = font; }
    // After rules were added, removed or replaced.
    void Reset();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const PresentationSets::RuleList &m_rules;
    const TElementsInfo *m_catalogue;
    QFont m_font;
};

// Draws the "Presentatie" column in the model's colours whether the row is selected or not, so
// that the rule just edited, which is the selected one, shows its sample too.
class ElementRuleSampleDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
