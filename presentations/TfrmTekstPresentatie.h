#pragma once

#include "core/FontRecord.h"
#include "core/widgets/TChildWindow.h"

#include <QFont>
#include <QList>

class DropDownCombo;
class QAction;
class QFontDialog;
class QLabel;
class QListWidget;
class QMenu;
class QTabWidget;
class TNimbarDbModule;
class TStations;

// The forecast-text presentation: the texts of one forecast time, a tab per region holding the
// lines of the region's file. Type 0 shows the short-term texts, any other type the long-term
// ones. Its font stays with the window; the frame's text settings command sets it anew.
class TfrmTekstPresentatie : public TChildWindow
{
    Q_OBJECT

public:
    // module and stations may be null; textFont is the store's forecast text font.
    TfrmTekstPresentatie(TMainFrame &frame, int presentationType, TNimbarDbModule *module,
                         const TStations *stations, const FontRecord &textFont,
                         QWidget *parent = nullptr);

    ChildWindowClass WindowClass() const override { return ChildWindowClass::Text; }
    int PresentationType() const override { return m_type; }
    void Print() override { frmTekstPresentatieAfdrukkenClick(); }
    // FormActivate.
    void Activated() override;
    void ApplyFont(const FontRecord &font) override;

    void ApplyFont(const QFont &font);
    const QFont &TextFont() const { return m_textFont; }

    void FillFileTimeList();
    void BuildRegionTabs();
    void ClearTabs();

    void frmTekstPresentatieFiletimeListChange();
    void frmTekstPresentatieFiletimeListDropDown();
    void frmTekstPresentatieChangefontClick();
    void frmTekstPresentatieAfdrukkenClick();

    QWidget *frmTekstPresentatieP1;
    QWidget *frmTekstPresentatieP2;
    QLabel *frmTekstPresentatieL1;
    DropDownCombo *frmTekstPresentatieFiletimeList;
    QTabWidget *frmTekstPresentatiePageControl;
    QLabel *frmTekstPresentatieL2;
    QMenu *frmTekstPresentatiePopupMenu;
    QAction *frmTekstPresentatieChangefont;
    QAction *frmTekstPresentatieAfdrukken;
    QFontDialog *frmTekstPresentatieFontDialog;

protected:
    // FormClose.
    void closeEvent(QCloseEvent *event) override;

private:
    void SetCaptions();
    void FormCreate();
    QListWidget *AddRegionTab(int k, const QString &caption);

    int m_type;
    TNimbarDbModule *m_module;
    const TStations *m_stations;
    QFont m_textFont;
    QList<double> m_fileTimes;
};
