#include "core/widgets/FitToText.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace fittotext {

namespace {

// Refits one control when what its width depends on changes; a child of the control.
class Fitter : public QObject
{
public:
    Fitter(QWidget *watched, std::function<void()> refit)
        : QObject(watched), m_watched(watched), m_type(watched->metaObject()),
          m_refit(std::move(refit))
    {
        setObjectName(QStringLiteral("FitToText"));
        watched->installEventFilter(this);
    }

    void Refit()
    {
        // Setting a width sends events of its own. A control being destroyed is no longer of
        // its type, and its model's last signals find nothing to fit.
        if (m_busy || !m_watched->metaObject()->inherits(m_type))
            return;
        m_busy = true;
        m_refit();
        m_busy = false;
    }

    static Fitter *Of(QObject *watched)
    {
        return watched->findChild<Fitter *>(QStringLiteral("FitToText"),
                                            Qt::FindDirectChildrenOnly);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Show:
        case QEvent::LayoutRequest:
            Refit();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QObject *m_watched;
    const QMetaObject *m_type;
    std::function<void()> m_refit;
    bool m_busy = false;
};

// A tab's size as the bar lays it out, hidden tabs too; the bar keeps it to itself.
struct TabBarSizes : QTabBar
{
    static QSize Of(const QTabBar *bar, int index)
    {
        constexpr auto sizeHint = &TabBarSizes::tabSizeHint;
        return (bar->*sizeHint)(index);
    }
};

// The fitter of the control, made on the first call; then refits.
template <typename Make> void fit(QWidget *control, Make make)
{
    Fitter *fitter = Fitter::Of(control);
    if (!fitter)
        fitter = make();
    fitter->Refit();
}

void setWidth(QWidget *control, int width)
{
    if (control->minimumWidth() != width || control->maximumWidth() != width)
        control->setFixedWidth(width);
}

void followModel(Fitter *fitter, QAbstractItemModel *model)
{
    if (!model)
        return;
    const auto refit = [fitter] { fitter->Refit(); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, fitter, refit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, fitter, refit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, fitter, refit);
    QObject::connect(model, &QAbstractItemModel::modelReset, fitter, refit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, fitter, refit);
}

} // namespace

int ComboBoxWidth(const QComboBox *box)
{
    const QFontMetrics metrics = box->fontMetrics();
    int text = 0;
    bool icons = false;
    for (int i = 0; i < box->count(); ++i) {
        text = std::max(text, metrics.horizontalAdvance(box->itemText(i)));
        icons = icons || !box->itemIcon(i).isNull();
    }
    if (icons)
        text += box->iconSize().width() + 4;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    // What the frame and the arrow take, measured on any width: the rest is the field, in
    // which the label is drawn a pixel in from either side.
    option.rect = QRect(0, 0, 400, std::max(box->height(), metrics.height() + 6));
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    return text + 2 + (option.rect.width() - field.width());
}

int TreeWidth(const QTreeView *tree)
{
    // Public on the view the tree is.
    const QAbstractItemView *view = tree;
    const int names = std::max(0, view->sizeHintForColumn(0));
    return names + 2 * tree->frameWidth() +
           tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
}

int TabWidgetWidth(const QTabWidget *tabs)
{
    const QTabBar *bar = tabs->tabBar();
    int all = 0;
    int shown = 0;
    for (int i = 0; i < bar->count(); ++i) {
        const int width = TabBarSizes::Of(bar, i).width();
        all += width;
        if (bar->isTabVisible(i))
            shown += width;
    }
    // What the tab widget adds around the tabs it shows.
    const int around = std::max(0, tabs->minimumSizeHint().width() - shown);
    return all + around;
}

void FitComboBox(QComboBox *box, int designedWidth)
{
    fit(box, [box, designedWidth] {
        auto *fitter = new Fitter(box, [box, designedWidth] {
            setWidth(box, std::max(designedWidth, ComboBoxWidth(box)));
        });
        followModel(fitter, box->model());
        return fitter;
    });
}

void FitTree(QTreeView *tree, int designedWidth)
{
    fit(tree, [tree, designedWidth] {
        auto *fitter = new Fitter(tree, [tree, designedWidth] {
            setWidth(tree, std::max(designedWidth, TreeWidth(tree)));
        });
        followModel(fitter, tree->model());
        QObject::connect(tree, &QTreeView::expanded, fitter, [fitter] { fitter->Refit(); });
        return fitter;
    });
}

void FitPanel(QWidget *panel, int designedWidth)
{
    fit(panel, [panel, designedWidth] {
        return new Fitter(panel, [panel, designedWidth] {
            const int needed = panel->layout() ? panel->layout()->minimumSize().width() : 0;
            setWidth(panel, std::max(designedWidth, needed));
        });
    });
}

void ShowEveryTab(QTabWidget *tabs, const QList<QWidget *> &rightOfTabs)
{
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
    QTabBar *bar = tabs->tabBar();
    fit(bar, [tabs, bar, rightOfTabs] {
        // The designed places, from which every refit starts.
        const int designed = tabs->width();
        QWidget *window = tabs->window();
        const bool fixedWindow = window != tabs && window->minimumWidth() == window->maximumWidth();
        const int windowWidth = window->width();
        QList<std::pair<QPointer<QWidget>, int>> moved;
        for (QWidget *control : rightOfTabs)
            moved.push_back({control, control->x()});
        return new Fitter(bar, [=] {
            const int width = std::max(designed, TabWidgetWidth(tabs));
            const int grown = width - designed;
            tabs->resize(width, tabs->height());
            if (fixedWindow)
                window->setFixedWidth(windowWidth + grown);
            for (const auto &[control, x] : moved) {
                if (control)
                    control->move(x + grown, control->y());
            }
        });
    });
}

} // namespace fittotext
