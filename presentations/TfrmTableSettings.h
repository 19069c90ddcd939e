#pragma once

#include "core/PresentationSets.h"
#include "core/widgets/TwoListMove.h"
#include "presentations/ElementRuleBuilder.h"

#include <QDialog>
#include <QFont>

class ElementRuleModel;
class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFontDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolButton;
class TCvEdit;
class TElementsInfo;
class TframeColorPicker;
class TfrmDragDrop;

// The modal dialog in which the user sets up one table type: which elements in which order and
// the font ("Weerselementen"), and the rules that style its cells ("Elementregels"). Made once
// and reused; Setup prepares an opening, OK writes the results into what Setup was given.
class TfrmTableSettings : public QDialog
{
    Q_OBJECT

public:
    // sets: the stored rule lists that the import items read; catalogue: names in the rule
    // list; desktopFolder: where the rule-file dialogs start.
    TfrmTableSettings(PresentationSets *sets, const TElementsInfo *catalogue,
                      const QString &desktopFolder, QWidget *parent = nullptr);

    // The chooser's arguments, then the table type, the caller's rule list and font (either may
    // be absent). False when a list is missing; the dialog must not be shown then.
    bool Setup(const QString &sourceCaption, const QString &destCaption,
               const QString &messageCaption, bool showIncludeAll, bool showExcludeAll,
               TwoListItems *available, TwoListItems *selected, bool checkSource, int minSource,
               const QString &messageSource, bool checkDest, int minDest,
               const QString &messageDest, int tableType, PresentationSets::RuleList *rules,
               QFont *font);

    const PresentationSets::RuleList &WorkRules() const { return m_workRules; }
    // The selected rule, -1 for none.
    int SelectedRule() const;

    void SelectRule(int i);
    void btnOkClick();
    void btbtnSelectFontClick();
    void btnRuleAddClick();
    void btnRuleChangeClick();
    void mnuRulesRemoveClick();
    void mnuRulesMoveUpClick();
    void mnuRulesMoveDownClick();
    void mnuRulesAddClick(int tableType);
    void mnuLoadFromFileClick();
    void mnuSaveToFileClick();
    // The working rules into the file, the error box when that fails.
    bool WriteRules(const QString &path);
    // Fills a zeroed rule from the editor; false after the message.
    bool BuildRule(ElementRule &rule);
    void LoadRule(const ElementRule &rule);
    void RefreshEditor();
    void ImportRules(const PresentationSets::RuleList &source, bool replace);

    QTabWidget *pgctrlSettings;
    QWidget *tbshtElements;
    QWidget *tbshtElementRules;
    TfrmDragDrop *frmDragDrop;
    QGroupBox *grpbxFontSelect;
    QPushButton *btbtnSelectFont;
    QLabel *FontTestBox;
    QFontDialog *FontDialog;

    QGroupBox *grpbxRuleAdd;
    QComboBox *cmbxRule1ElementSource;
    QComboBox *cmbxRule1Function;
    QRadioButton *rdbtnRule1Value;
    QRadioButton *rdbtnRule1Element;
    TCvEdit *cveRule1ValueDest;
    QComboBox *cmbxRule1ElementDest;
    QCheckBox *chkbxCombinedRule;
    QWidget *pnlCombinedRule;
    QComboBox *cmbxRule2ElementSource;
    QComboBox *cmbxRule2Function;
    QRadioButton *rdbtnRule2Value;
    QRadioButton *rdbtnRule2Element;
    TCvEdit *cveRule2ValueDest;
    QComboBox *cmbxRule2ElementDest;
    QToolButton *spbtnBold;
    QToolButton *spbtnItalic;
    QToolButton *spbtnUnderline;
    TframeColorPicker *sdtFont;
    TframeColorPicker *sdtBack;
    QLabel *pnlExample;
    QPushButton *btnRuleAdd;
    QPushButton *btnRuleChange;
    QPushButton *btnRuleRemove;
    QTableView *lstvwElementRules;
    QToolButton *spbtnRuleMoveUp;
    QToolButton *spbtnRuleMoveDown;
    QMenu *pupMnuRules;
    QAction *mnuRulesAdd1Hr;
    QAction *mnuRulesAdd3Hr;
    QAction *mnuRulesAddDay;
    QAction *mnuRulesAddOb;
    QAction *mnuRulesAddOl;
    QAction *mnuRulesAddOr;
    QAction *mnuLoadFromFile;
    QAction *mnuSaveToFile;
    // The rule-file dialogs, made when first used; null until then.
    QFileDialog *dlgOpen = nullptr;
    QFileDialog *frmMainSaveDialog = nullptr;
    QWidget *pnlBottom;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    // The filter of both rule-file dialogs, as the system writes it.
    static const QString kRuleFileFilter;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    void buildElementsPage();
    void buildRulesPage();
    void buildCondition(QWidget *parent, int top, QComboBox *&source, QComboBox *&function,
                        QRadioButton *&isValue, QRadioButton *&isElement, TCvEdit *&value,
                        QComboBox *&dest, const char *suffix);
    void lstvwElementRulesSelectItem(int i);
    void spbtnClick();
    void enableRuleCommands(bool on);
    ElementRuleBuilder::Editor readEditor() const;
    QWidget *focusTarget(ElementRuleBuilder::Focus focus) const;
    QList<int> offeredElements() const;
    // dlgOpen (open) or frmMainSaveDialog, made now when it does not exist yet.
    QFileDialog *RuleFileDialog(bool open);

    PresentationSets *m_sets;
    const TElementsInfo *m_catalogue;
    QString m_desktopFolder;
    PresentationSets::RuleList m_workRules;
    PresentationSets::RuleList *CallerRules = nullptr;
    QFont *CallerFont = nullptr;
    // The font FontDialog holds: the caller's, or the one confirmed since.
    QFont m_dialogFont;
    QFont ListFont;
    ElementRuleModel *m_model;
};

// Made by the main window at start-up for the table windows and its own table settings.
extern TfrmTableSettings *frmTableSettings;
