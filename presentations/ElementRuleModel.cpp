/*
 * Feeds a two-column table view straight from the caller's rule list: the texts come from
 * ElementRuleTexts, the font and colours from the rule's own fields. The model keeps a reference
 * to the list and a bare pointer to the catalogue, so both must outlive it. It does not notice
 * changes to the list, so Reset has to follow them. The delegate paints the second column without
 * the selection look, which lets the model's colours through.
 */
#include "presentations/ElementRuleModel.h"

#include "core/TElementsInfo.h"
#include "platform/colour/ColorRef.h"
#include "presentations/ElementRuleTexts.h"

ElementRuleModel::ElementRuleModel(const PresentationSets::RuleList &rules,
                                   const TElementsInfo *catalogue, QObject *parent)
    : QAbstractTableModel(parent), m_rules(rules), m_catalogue(catalogue)
{
}

void ElementRuleModel::Reset()
{
    beginResetModel();
    endResetModel();
}

int ElementRuleModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rules.Count();
}

int ElementRuleModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ElementRuleModel::data(const QModelIndex &index, int role) const
{
    const ElementRule *rule = m_rules.GetAt(index.row());
    if (!rule)
        return {};
    const bool style = index.column() == 1;
    switch (role) {
    case Qt::DisplayRole:
        if (style)
            return ElementRuleTexts::StyleText(*rule);
        return m_catalogue ? ElementRuleTexts::RuleText(*rule, *m_catalogue) : QString();
    case Qt::FontRole: {
        if (!style)
            return {};
        QFont font = m_font;
        // The rule's style only adds to the list font: a bold list font stays bold when the rule's
        // Bold is off.
        font.setBold(font.bold() || rule->Bold);
        font.setItalic(font.italic() || rule->Italic);
        font.setUnderline(font.underline() || rule->Underline);
        return font;
    }
    case Qt::ForegroundRole:
        if (!style)
            return {};
        return colorref::toQColor(rule->FontColorOn ? rule->FontColor
                                                    : colorref::fromSystem(colorref::WindowText));
    case Qt::BackgroundRole:
        if (!style)
            return {};
        return colorref::toQColor(rule->BackColorOn ? rule->BackColor
                                                    : colorref::fromSystem(colorref::Window));
    default:
        return {};
    }
}

QVariant ElementRuleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Regel") : QStringLiteral("Presentatie");
}

Qt::ItemFlags ElementRuleModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ElementRuleSampleDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    QStyleOptionViewItem sample(option);
    // With the selected state left on, the style would paint its highlight over the colours from
    // BackgroundRole and ForegroundRole.
    if (index.column() == 1)
        sample.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QStyledItemDelegate::paint(painter, sample, index);
}
