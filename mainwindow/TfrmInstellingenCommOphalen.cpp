/*
 * Builds the tabbed dialog for the data fetch settings and moves their values between the widgets
 * and the settings store. The constructor creates the tabs and fills two tables: m_checks ties
 * boxes to fields for loading and storing, m_categories ties boxes to the tabs and groups they
 * switch. InitForm must run before the dialog is used, since the constructor loads no settings: it
 * copies Current to Edited and fills the form. Dates and times live in value members such as
 * RadarBeginValue, and the edits display them. OK writes the form to Edited and then copies Edited
 * to Current; cancelling leaves Current as it was.
 */
#include "mainwindow/TfrmInstellingenCommOphalen.h"

#include "core/DateTimeHelpers.h"
#include "core/ProgramSettings.h"
#include "core/Standard.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/TwwSymbol.h"
#include "core/widgets/FitToText.h"
#include "core/widgets/MaskEditSpinners.h"
#include "core/widgets/PeriodDialogParts.h"
#include "core/widgets/RadarIntervalCombo.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TUpDown.h"
#include "mainwindow/FetchDialogArithmetic.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TfrmMapNlPresentatie.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

TfrmInstellingenCommOphalen *frmInstellingenCommOphalen = nullptr;

using namespace perioddialog;

namespace {

// The layouts of the masked date-time edits.
constexpr int kDateTimeMode = 1;
// The mode goes to both MaskEditDateTimeText and SpinMaskEditDateTime and has to fit the mask of
// the edit: 1 goes with "99/99/9999 99:99", 2 with "99:99" and 3 with "99/99/9999".
constexpr int kTimeMode = 2;
constexpr int kDateMode = 3;
// Kinds for FillRadarIntervalCombo, which decide the intervals on offer: 24 while the box for the
// Dutch images is ticked, 26 otherwise.
constexpr int kNlRadarKind = 24;
constexpr int kOtherRadarKind = 26;

QGroupBox *group(QWidget *parent, const char *name, int x, int y, int width, int height)
{
    auto *g = new QGroupBox(parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(x, y, width, height);
    return g;
}

QWidget *panel(QWidget *parent, const char *name, int x, int y, int width, int height)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QLatin1String(name));
    p->setGeometry(x, y, width, height);
    return p;
}

// Made without a parent, so nothing owns the page until addTab takes it over; each build method
// therefore ends with that call.
QWidget *page(const char *name)
{
    auto *p = new QWidget;
    p->setObjectName(QLatin1String(name));
    return p;
}

// Qt makes radio buttons with the same parent exclude each other, so the parent passed here also
// decides which buttons form one choice.
QRadioButton *radio(QWidget *parent, const char *name, int x, int y, int width = 170)
{
    auto *r = new QRadioButton(parent);
    r->setObjectName(QLatin1String(name));
    r->setGeometry(x, y, width, 20);
    return r;
}

QPushButton *regionButton(QWidget *parent, const char *name, int x, int y)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, 120, 27);
    return b;
}

} // namespace

// The order matters: the tables below copy the widget pointers, so the tabs must be built first,
// and SetCaptions writes to widgets on all tabs and to both bottom buttons.
TfrmInstellingenCommOphalen::TfrmInstellingenCommOphalen(TInit &init, const TSysInfo &sysInfo,
                                                         QWidget *owner)
    : QDialog(owner), m_init(init), m_sysInfo(sysInfo)
{
    setUpDialog(this, "frmInstellingenCommOphalen", "Instellingen ophalen", 600, 390);
    frmInstCommPageControl = new QTabWidget(this);
    frmInstCommPageControl->setObjectName(QStringLiteral("frmInstCommPageControl"));
    frmInstCommPageControl->setGeometry(8, 8, 584, 334);
    buildCorvellTab();
    buildForecastTab();
    buildObservationTab();
    buildRadarTab();
    buildSatelliteTab();
    buildAutomaticTab();

    frmInstCommBbtnOk = button(this, "frmInstCommBbtnOk", "", 8, 354);
    frmInstCommBbtnOk->setDefault(true);
    frmInstCommBbtnAnnuleren = button(this, "frmInstCommBbtnAnnuleren", "", 502, 354);
    connect(frmInstCommBbtnOk, &QPushButton::clicked, this,
            &TfrmInstellingenCommOphalen::frmInstCommBbtnOkClick);
    connect(frmInstCommBbtnAnnuleren, &QPushButton::clicked, this,
            &TfrmInstellingenCommOphalen::frmInstCommBbtnAnnulerenClick);

    // Runs when a region button is clicked, not here, so it picks up frmMain as it is at that
    // moment. Without a main window the bitmap, map master, places and observations keep their
    // defaults. The pointers are borrowed with get(); frmMain goes on owning the objects.
    RegionMapServices = [this] {
        MapWindowServices services;
        services.Context.Settings = &m_init;
        services.Context.Clock = &m_sysInfo;
        services.Context.Elements = ElementsInfo;
        if (frmMain) {
            services.MemBitMap = frmMain->MemBitMap.get();
            services.MapMaster = frmMain->MapMaster.get();
            services.Context.Places = frmMain->NlCity.get();
            services.Context.Observations = {Stations, wwSymbol, frmMain->ProgramSettingsRec};
        }
        return services;
    };

    // One row serves both directions: SettingsToForm and FormToSettings walk this table, so a
    // further plain on/off fetch setting needs just a row here. Boxes that don't map one to one
    // are handled by hand there: the two weather-type boxes share one field, and the automatic
    // start belongs to ProgramSettings.
    m_checks = {
        {frmInstCommCvEnableVerw, &FetchSettings::OphVerwachtingen},
        {frmInstCommCvEnableWgw, &FetchSettings::OphWaargenomenweer},
        {frmInstCommCvEnableNeerslag, &FetchSettings::OphNeerslagbeelden},
        {frmInstCommCvEnableSatel, &FetchSettings::OphSatellietbeelden},
        {frmInstCommCvEnableAutomatischOph, &FetchSettings::OphAutomatisch},
        {chkbxEps, &FetchSettings::OphEps},
        {frminstCVregver, &FetchSettings::OphVerwRegionaal},
        {frminstCVLuchtdruk, &FetchSettings::OphVerwLuchtdrukkaarten},
        {frminstCVRR06, &FetchSettings::OphVerwNeerslagkaarten06},
        {frminstCVRR24, &FetchSettings::OphVerwNeerslagkaarten24},
        {frminstCVTempkrtMin, &FetchSettings::OphVerwTempMinkaarten},
        {frminstCVTempkrtMax, &FetchSettings::OphVerwTempMaxkaarten},
        {frminstCVwgwUurlijks, &FetchSettings::OphWgwUurlijks},
        {frminstCVwgwLandelijk, &FetchSettings::OphWgwLandelijk},
        {frminstCVwgwRegionaal, &FetchSettings::OphWgwRegionaal},
        {frminstCVnslGetNl, &FetchSettings::OphNeerslagbeeldenNl},
        {frminstCVnslGetDl, &FetchSettings::OphNeerslagbeeldenDl},
        {frminstCVnslGetGb, &FetchSettings::OphNeerslagbeeldenGb},
        {frminstCVnslVerwachtebeelden, &FetchSettings::OphNslVerwachtebeelden},
        {frminstCVSatZichtbaarlicht, &FetchSettings::OphSatVis},
        {frminstCVSatInfrarood, &FetchSettings::OphSatIr},
        {frmInstCommCvEnableTijdvakOph, &FetchSettings::OphTijdvak},
    };
    using T = TfrmInstellingenCommOphalen;
    // Each row gives the box, the tab it shows or hides, the containers it enables and the rule
    // that afterwards narrows this down to the controls that apply. Forecasts have no rule because
    // no control in that group depends on another. The "Tijdvak" row has no tab, as its panel sits
    // on the tab of the automatic fetch.
    m_categories = {
        {frmInstCommCvEnableVerw, frmInstCommTbshtVerwachtingen, {frmInstCommCvGrbxVerw}, nullptr},
        {frmInstCommCvEnableWgw,
         frmInstCommTbshtWaarnemingen,
         {frmInstCommCvGrbxWaargenomenweer, grpbxCVwgwPresentatie},
         &T::frminstCVupdKeuzesWaargenomenweer},
        {frmInstCommCvEnableNeerslag,
         frmInstCommTbshtRadar,
         {frmInstCommCvGrbxNeerslagbeelden, frmInstCommCvGrbxNeerslagTijd},
         &T::frminstCVupdKeuzesNeerslagbeelden},
        {frmInstCommCvEnableSatel,
         frmInstCommTbshtSatelliet,
         {frmInstCommCvGrbxSatellietbeelden},
         &T::frminstCVupdKeuzesSatellietbeelden},
        {frmInstCommCvEnableAutomatischOph,
         frmInstCommTbshtOphalen,
         {frmInstCommCvGrbxAutomatischophalen, pnlCVophTijdvak},
         &T::frminstCVupdKeuzesAutomatischOphalen},
        {frmInstCommCvEnableTijdvakOph,
         nullptr,
         {pnlCVophTijdvak},
         &T::frminstCVupdKeuzesTijdvakOphalen},
    };
    // The box is captured by value so that the handler can find its row. The signal is clicked,
    // which setChecked does not emit: loading settings triggers none of these handlers, and
    // InitForm has to call UpdateDependentControls itself.
    for (const Category &category : m_categories) {
        QCheckBox *box = category.check;
        connect(box, &QCheckBox::clicked, this,
                [this, box] { frmInstCommCvEnOrDisableGroupBoxClick(box); });
    }
    SetCaptions();
    fittotext::ShowEveryTab(frmInstCommPageControl, {frmInstCommBbtnAnnuleren});
}

QCheckBox *TfrmInstellingenCommOphalen::check(QWidget *parent, const char *name, int x, int y,
                                              int width)
{
    auto *c = new QCheckBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(x, y, width, 20);
    return c;
}

// Makes one of the two spins beside a date-time edit and records what it works on, so that a
// single handler serves them all. The value pointer leads to a member of this dialog, which the
// handler reads and overwrites. A minuteStep of 0 stands for the current radar interval.
// firstField is true for the spin to the left of the edit and false for the one to the right.
TUpDown *TfrmInstellingenCommOphalen::timeSpin(QWidget *parent, const char *name, int x, int y,
                                               QLineEdit *edit, double *value, int minuteStep,
                                               int mode, bool firstField)
{
    TUpDown *u = upDown(parent, name, x, y);
    m_timeSpins.push_back({u, {edit, value, minuteStep, mode, firstField}});
    connect(u, &TUpDown::clicked, this,
            [this, u](int direction) { frminstCVEindtijdSpinUpDownClick(u, direction); });
    return u;
}

// Makes an edit for a number of images. The edit is also entered in m_countEdits, because OK has
// to correct the counts once more before storing them.
QLineEdit *TfrmInstellingenCommOphalen::countEdit(QWidget *parent, const char *name, int x, int y)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // In a Qt mask a 0 is an optional digit, so the field takes at most two digits, 99 being the
    // highest, and may also be left empty. Hence the correction to at least 1 on leaving it.
    edit->setInputMask(QStringLiteral("00; "));
    edit->setGeometry(x, y, 36, 22);
    // Lets eventFilter see the loss of focus, on which the count is corrected.
    edit->installEventFilter(this);
    m_countEdits.push_back(edit);
    return edit;
}

// The first tab carries the main switches. Five of its boxes each show or hide one of the other
// tabs; chkbxEps merely stores its value. This tab belongs to no category and is never hidden
// here, which keeps the way open to bring a hidden tab back.
void TfrmInstellingenCommOphalen::buildCorvellTab()
{
    frmInstCommTbshtCorvell = page("frmInstCommTbshtCorvell");
    frmInstCommCvEnableVerw = check(frmInstCommTbshtCorvell, "frmInstCommCvEnableVerw", 16, 16);
    frmInstCommCvEnableWgw = check(frmInstCommTbshtCorvell, "frmInstCommCvEnableWgw", 16, 44);
    frmInstCommCvEnableNeerslag =
        check(frmInstCommTbshtCorvell, "frmInstCommCvEnableNeerslag", 16, 72);
    frmInstCommCvEnableSatel = check(frmInstCommTbshtCorvell, "frmInstCommCvEnableSatel", 16, 100);
    frmInstCommCvEnableAutomatischOph =
        check(frmInstCommTbshtCorvell, "frmInstCommCvEnableAutomatischOph", 16, 128);
    chkbxEps = check(frmInstCommTbshtCorvell, "chkbxEps", 16, 156);
    frmInstCommPageControl->addTab(frmInstCommTbshtCorvell, QString());
}

void TfrmInstellingenCommOphalen::buildForecastTab()
{
    frmInstCommTbshtVerwachtingen = page("frmInstCommTbshtVerwachtingen");
    frmInstCommCvGrbxVerw =
        group(frmInstCommTbshtVerwachtingen, "frmInstCommCvGrbxVerw", 8, 8, 440, 290);
    QGroupBox *g = frmInstCommCvGrbxVerw;
    frminstCVregver = check(g, "frminstCVregver", 12, 22);
    frminstCVLuchtdruk = check(g, "frminstCVLuchtdruk", 12, 50);
    frminstCVRR06 = check(g, "frminstCVRR06", 12, 78);
    frminstCVRR24 = check(g, "frminstCVRR24", 12, 106);
    frminstCVTempkrtMin = check(g, "frminstCVTempkrtMin", 12, 134);
    frminstCVTempkrtMax = check(g, "frminstCVTempkrtMax", 12, 162);
    frmInstCommCvSelectRegionBtn1 = regionButton(g, "frmInstCommCvSelectRegionBtn1", 300, 18);
    // Both region buttons open the same map, so they share the handler that carries the name of
    // the second one.
    connect(frmInstCommCvSelectRegionBtn1, &QPushButton::clicked, this,
            &TfrmInstellingenCommOphalen::frmInstCommCvSelectRegionBtn2Click);
    frmInstCommPageControl->addTab(frmInstCommTbshtVerwachtingen, QString());
}

void TfrmInstellingenCommOphalen::buildObservationTab()
{
    frmInstCommTbshtWaarnemingen = page("frmInstCommTbshtWaarnemingen");
    frmInstCommCvGrbxWaargenomenweer =
        group(frmInstCommTbshtWaarnemingen, "frmInstCommCvGrbxWaargenomenweer", 8, 8, 440, 110);
    QGroupBox *g = frmInstCommCvGrbxWaargenomenweer;
    frminstCVwgwUurlijks = check(g, "frminstCVwgwUurlijks", 12, 22);
    frminstCVwgwLandelijk = check(g, "frminstCVwgwLandelijk", 12, 50);
    frminstCVwgwRegionaal = check(g, "frminstCVwgwRegionaal", 12, 78);
    frmInstCommCvSelectRegionBtn2 = regionButton(g, "frmInstCommCvSelectRegionBtn2", 300, 18);
    connect(frmInstCommCvSelectRegionBtn2, &QPushButton::clicked, this,
            &TfrmInstellingenCommOphalen::frmInstCommCvSelectRegionBtn2Click);
    // The period below applies to the regional observations alone, so ticking this box switches
    // the date controls.
    connect(frminstCVwgwRegionaal, &QCheckBox::clicked, this,
            &TfrmInstellingenCommOphalen::frminstCVupdKeuzesWaargenomenweer);

    grpbxCVwgwPresentatie =
        panel(frmInstCommTbshtWaarnemingen, "grpbxCVwgwPresentatie", 8, 124, 440, 80);
    QWidget *p = grpbxCVwgwPresentatie;
    lblCVwgwRegBegin = label(p, "lblCVwgwRegBegin", "", 12, 12, 90);
    frminstCVwgwRegBeginUDDay = upDown(p, "frminstCVwgwRegBeginUDDay", 104, 8);
    frminstCVwgwRegBeginEdit = timeEdit(p, "frminstCVwgwRegBeginEdit", "99/99/9999; ", 122, 8, 86);
    frminstCVwgwRegBeginUDMonth = upDown(p, "frminstCVwgwRegBeginUDMonth", 209, 8);
    lblCVwgwRegEind = label(p, "lblCVwgwRegEind", "", 12, 44, 90);
    frminstCVwgwRegEindUDDay = upDown(p, "frminstCVwgwRegEindUDDay", 104, 40);
    frminstCVwgwRegEindEdit = timeEdit(p, "frminstCVwgwRegEindEdit", "99/99/9999; ", 122, 40, 86);
    frminstCVwgwRegEindUDMonth = upDown(p, "frminstCVwgwRegEindUDMonth", 209, 40);
    // These spins bypass timeSpin because a step is worked out on the whole period, begin and end
    // together. The handler tells them apart by pointer: which end, and day or month.
    for (TUpDown *u : {frminstCVwgwRegBeginUDDay, frminstCVwgwRegBeginUDMonth,
                       frminstCVwgwRegEindUDDay, frminstCVwgwRegEindUDMonth}) {
        connect(u, &TUpDown::clicked, this,
                [this, u](int direction) { frminstCVwgwRegUDClick(u, direction); });
    }
    frmInstCommPageControl->addTab(frmInstCommTbshtWaarnemingen, QString());
}

// The radio buttons have two different parents, which makes two independent choices: the number of
// levels of the Dutch images in the upper group, and most recent images or a period in the lower
// one.
void TfrmInstellingenCommOphalen::buildRadarTab()
{
    frmInstCommTbshtRadar = page("frmInstCommTbshtRadar");
    frmInstCommCvGrbxNeerslagbeelden =
        group(frmInstCommTbshtRadar, "frmInstCommCvGrbxNeerslagbeelden", 8, 8, 440, 100);
    QGroupBox *g = frmInstCommCvGrbxNeerslagbeelden;
    frminstCVnslGetNl = check(g, "frminstCVnslGetNl", 12, 22, 110);
    frminstCVnslGetNlHr = radio(g, "frminstCVnslGetNlHr", 130, 22, 110);
    frminstCVnslGetNlLr = radio(g, "frminstCVnslGetNlLr", 250, 22, 110);
    frminstCVnslGetDl = check(g, "frminstCVnslGetDl", 12, 46, 110);
    frminstCVnslGetGb = check(g, "frminstCVnslGetGb", 12, 70, 110);
    lblRadarInterval = label(g, "lblRadarInterval", "", 190, 60, 60);
    cmbbxRadarInterval = new QComboBox(g);
    cmbbxRadarInterval->setObjectName(QStringLiteral("cmbbxRadarInterval"));
    cmbbxRadarInterval->setGeometry(250, 56, 60, 24);
    lblRadarIntervalMinuten = label(g, "lblRadarIntervalMinuten", "", 318, 60, 60);
    // The activated signal comes from a choice by the user, not from setCurrentIndex. Code that
    // sets the index has to bring the interval and the period into line itself.
    connect(cmbbxRadarInterval, &QComboBox::activated, this,
            &TfrmInstellingenCommOphalen::cmbbxRadarIntervalChange);
    connect(frminstCVnslGetNl, &QCheckBox::clicked, this,
            &TfrmInstellingenCommOphalen::frminstCVnslGetNlClick);

    frmInstCommCvGrbxNeerslagTijd =
        group(frmInstCommTbshtRadar, "frmInstCommCvGrbxNeerslagTijd", 8, 114, 440, 186);
    QGroupBox *t = frmInstCommCvGrbxNeerslagTijd;
    frminstCVnslMeestrecent = radio(t, "frminstCVnslMeestrecent", 12, 22);
    lblCVnslRecentAantal = label(t, "lblCVnslRecentAantal", "", 190, 24, 50);
    frminstCVnslRecentAantal = countEdit(t, "frminstCVnslRecentAantal", 244, 20);
    frminstCVnslRecentAantalSpin = upDown(t, "frminstCVnslRecentAantalSpin", 281, 20);
    // There are two weather-type boxes for the one field OphNslWaarnemingen: this one counts with
    // the most recent images, the second one with the period.
    frminstCVnslWaarnemingen1 = check(t, "frminstCVnslWaarnemingen1", 312, 22, 110);
    frminstCVnslTijdvak = radio(t, "frminstCVnslTijdvak", 12, 56);
    frminstCVnslWaarnemingen2 = check(t, "frminstCVnslWaarnemingen2", 312, 56, 110);
    lblCVnslTijdvakBegintijd = label(t, "lblCVnslTijdvakBegintijd", "", 30, 88, 70);
    frminstCVnslTijdvakBegintijd =
        timeEdit(t, "frminstCVnslTijdvakBegintijd", "99/99/9999 99:99; ", 122, 84, 118);
    // The step of 0 makes the radar spins follow the interval chosen in the combo box, even when
    // it changes after this point.
    frminstCVnslTijdvakBegintijdSpinYear =
        timeSpin(t, "frminstCVnslTijdvakBegintijdSpinYear", 104, 84, frminstCVnslTijdvakBegintijd,
                 &RadarBeginValue, 0, kDateTimeMode, true);
    frminstCVnslTijdvakBegintijdSpin =
        timeSpin(t, "frminstCVnslTijdvakBegintijdSpin", 241, 84, frminstCVnslTijdvakBegintijd,
                 &RadarBeginValue, 0, kDateTimeMode, false);
    lblCVnslTijdvakEindtijd = label(t, "lblCVnslTijdvakEindtijd", "", 30, 118, 70);
    frminstCVnslTijdvakEindtijd =
        timeEdit(t, "frminstCVnslTijdvakEindtijd", "99/99/9999 99:99; ", 122, 114, 118);
    frminstCVnslTijdvakEindtijdSpinYear =
        timeSpin(t, "frminstCVnslTijdvakEindtijdSpinYear", 104, 114, frminstCVnslTijdvakEindtijd,
                 &RadarEndValue, 0, kDateTimeMode, true);
    frminstCVnslTijdvakEindtijdSpin =
        timeSpin(t, "frminstCVnslTijdvakEindtijdSpin", 241, 114, frminstCVnslTijdvakEindtijd,
                 &RadarEndValue, 0, kDateTimeMode, false);
    frminstCVnslVerwachtebeelden = check(t, "frminstCVnslVerwachtebeelden", 12, 152);
    connect(frminstCVnslRecentAantalSpin, &TUpDown::clicked, this, [this](int direction) {
        frminstCVnslRecentAantalSpinClick(frminstCVnslRecentAantalSpin, direction);
    });
    // Both radio buttons lead to the same rule, which reads the state of the choice instead of
    // relying on which button was clicked.
    connect(frminstCVnslMeestrecent, &QRadioButton::clicked, this,
            &TfrmInstellingenCommOphalen::frminstCVupdKeuzesNeerslagbeelden);
    connect(frminstCVnslTijdvak, &QRadioButton::clicked, this,
            &TfrmInstellingenCommOphalen::frminstCVupdKeuzesNeerslagbeelden);
    frmInstCommPageControl->addTab(frmInstCommTbshtRadar, QString());
}

void TfrmInstellingenCommOphalen::buildSatelliteTab()
{
    frmInstCommTbshtSatelliet = page("frmInstCommTbshtSatelliet");
    frmInstCommCvGrbxSatellietbeelden =
        group(frmInstCommTbshtSatelliet, "frmInstCommCvGrbxSatellietbeelden", 8, 8, 440, 90);
    QGroupBox *g = frmInstCommCvGrbxSatellietbeelden;
    frminstCVSatZichtbaarlicht = check(g, "frminstCVSatZichtbaarlicht", 12, 24, 150);
    frminstCVSatEditVis = countEdit(g, "frminstCVSatEditVis", 170, 22);
    frminstCVSatSpinVis = upDown(g, "frminstCVSatSpinVis", 207, 22);
    frminstCVSatInfrarood = check(g, "frminstCVSatInfrarood", 12, 56, 150);
    frminstCVSatEditIr = countEdit(g, "frminstCVSatEditIr", 170, 54);
    frminstCVSatSpinIr = upDown(g, "frminstCVSatSpinIr", 207, 54);
    // The spins share the handler of the radar count, which finds the edit from the spin passed to
    // it.
    for (TUpDown *u : {frminstCVSatSpinVis, frminstCVSatSpinIr}) {
        connect(u, &TUpDown::clicked, this,
                [this, u](int direction) { frminstCVnslRecentAantalSpinClick(u, direction); });
    }
    for (QCheckBox *c : {frminstCVSatZichtbaarlicht, frminstCVSatInfrarood}) {
        connect(c, &QCheckBox::clicked, this,
                &TfrmInstellingenCommOphalen::frminstCVupdKeuzesSatellietbeelden);
    }
    frmInstCommPageControl->addTab(frmInstCommTbshtSatelliet, QString());
}

// The "Tijdvak" box and its panel are children of the automatic group. Enabling that group
// therefore reaches them too, and the "Tijdvak" state has to be applied again afterwards.
void TfrmInstellingenCommOphalen::buildAutomaticTab()
{
    frmInstCommTbshtOphalen = page("frmInstCommTbshtOphalen");
    frmInstCommCvGrbxAutomatischophalen =
        group(frmInstCommTbshtOphalen, "frmInstCommCvGrbxAutomatischophalen", 8, 8, 440, 200);
    QGroupBox *g = frmInstCommCvGrbxAutomatischophalen;
    lblCVophOmde = label(g, "lblCVophOmde", "", 12, 26, 190);
    frminstCVophOmdeEdit = timeEdit(g, "frminstCVophOmdeEdit", "99:99; ", 222, 22, 50);
    // The fetch interval is edited as a time in hours and minutes. FetchEveryValue holds it as a
    // date-time, and FetchEveryTime and FetchEveryMinutes convert from and to the stored minutes.
    frminstCVophOmdeEindtijdSpinDay =
        timeSpin(g, "frminstCVophOmdeEindtijdSpinDay", 204, 22, frminstCVophOmdeEdit,
                 &FetchEveryValue, 1, kTimeMode, true);
    frminstCVophOmdeEindtijdSpin =
        timeSpin(g, "frminstCVophOmdeEindtijdSpin", 273, 22, frminstCVophOmdeEdit, &FetchEveryValue,
                 1, kTimeMode, false);
    lblCVophOmdeMinuten = label(g, "lblCVophOmdeMinuten", "", 296, 26, 60);
    frmInstCommCvEnableTijdvakOph = check(g, "frmInstCommCvEnableTijdvakOph", 12, 58);
    // This box is stored in ProgramSettings and not in FetchSettings, which is why the dialog
    // copies both kinds of settings.
    frmInstCommCvAutoStartByStart = check(g, "frmInstCommCvAutoStartByStart", 12, 166, 400);

    pnlCVophTijdvak = panel(g, "pnlCVophTijdvak", 24, 82, 400, 76);
    QWidget *p = pnlCVophTijdvak;
    lblCVophTijdvakBegintijd = label(p, "lblCVophTijdvakBegintijd", "", 8, 10, 80);
    frminstCVophTijdvakBegintijd =
        timeEdit(p, "frminstCVophTijdvakBegintijd", "99:99; ", 118, 6, 50);
    frminstCVophTijdvakBegintijdSpinDay =
        timeSpin(p, "frminstCVophTijdvakBegintijdSpinDay", 100, 6, frminstCVophTijdvakBegintijd,
                 &WindowBeginValue, 1, kTimeMode, true);
    frminstCVophTijdvakBegintijdSpin =
        timeSpin(p, "frminstCVophTijdvakBegintijdSpin", 169, 6, frminstCVophTijdvakBegintijd,
                 &WindowBeginValue, 1, kTimeMode, false);
    lblCVophTijdvakEindtijd = label(p, "lblCVophTijdvakEindtijd", "", 8, 44, 80);
    frminstCVophTijdvakEindtijd =
        timeEdit(p, "frminstCVophTijdvakEindtijd", "99:99; ", 118, 40, 50);
    frminstCVophTijdvakEindtijdSpinDay =
        timeSpin(p, "frminstCVophTijdvakEindtijdSpinDay", 100, 40, frminstCVophTijdvakEindtijd,
                 &WindowEndValue, 1, kTimeMode, true);
    frminstCVophTijdvakEindtijdSpin =
        timeSpin(p, "frminstCVophTijdvakEindtijdSpin", 169, 40, frminstCVophTijdvakEindtijd,
                 &WindowEndValue, 1, kTimeMode, false);
    frmInstCommPageControl->addTab(frmInstCommTbshtOphalen, QString());
}

// The widgets are created without texts and get them here, so a new button or label needs a row in
// one of the tables below or it stays blank.
void TfrmInstellingenCommOphalen::SetCaptions()
{
    setWindowTitle(QStringLiteral("Instellingen ophalen"));
    QTabWidget *tabs = frmInstCommPageControl;
    const auto tab = [tabs](QWidget *page, const char *caption) {
        // The index is looked up from the page, so the captions do not depend on the order in
        // which the tabs were added.
        tabs->setTabText(tabs->indexOf(page), QString::fromUtf8(caption));
    };
    tab(frmInstCommTbshtCorvell, "Corvell");
    tab(frmInstCommTbshtVerwachtingen, "Verwachtingen");
    tab(frmInstCommTbshtWaarnemingen, "Waarnemingen");
    tab(frmInstCommTbshtRadar, "Neerslagbeelden");
    tab(frmInstCommTbshtSatelliet, "Satellietbeelden");
    tab(frmInstCommTbshtOphalen, "Automatisch ophalen");
    // QAbstractButton is the common base of check boxes, radio buttons and push buttons, which
    // lets one table and one loop serve all three.
    const std::pair<QAbstractButton *, const char *> buttons[] = {
        {frmInstCommCvEnableVerw, "Verwachtingen"},
        {frmInstCommCvEnableWgw, "Waarnemingen"},
        {frmInstCommCvEnableNeerslag, "Neerslagbeelden"},
        {frmInstCommCvEnableSatel, "Satellietbeelden"},
        {frmInstCommCvEnableAutomatischOph, "Automatisch ophalen"},
        {chkbxEps, "Eps"},
        {frminstCVregver, "Regionale weersverwachting"},
        {frminstCVLuchtdruk, "Luchtdrukkaarten Europa"},
        {frminstCVRR06, "Neerslagkaarten (6-uurlijks) Europa"},
        {frminstCVRR24, "Neerslagkaarten (dagelijks) Europa"},
        {frminstCVTempkrtMin, "Temperatuurkaarten (min) Europa"},
        {frminstCVTempkrtMax, "Temperatuurkaarten (max) Europa"},
        {frmInstCommCvSelectRegionBtn1, "Selecteer regio"},
        {frminstCVwgwUurlijks, "Waarnemingen afgelopen 24 uur"},
        {frminstCVwgwLandelijk, "Waarnemingen landelijk gisteren"},
        {frminstCVwgwRegionaal, "Waarnemingen regionaal"},
        {frmInstCommCvSelectRegionBtn2, "Selecteer regio"},
        {frminstCVnslGetNl, "Nederland"},
        {frminstCVnslGetNlHr, " 256 niveaus"},
        {frminstCVnslGetNlLr, " 7 niveaus"},
        {frminstCVnslGetDl, "Duitsland"},
        {frminstCVnslGetGb, "Engeland"},
        {frminstCVnslMeestrecent, "Meest recente beelden"},
        {frminstCVnslTijdvak, "Tijdvak"},
        {frminstCVnslVerwachtebeelden, "Verwachte beelden"},
        {frminstCVnslWaarnemingen1, "Weertype"},
        {frminstCVnslWaarnemingen2, "Weertype"},
        {frminstCVSatZichtbaarlicht, "Zichtbaarlicht"},
        {frminstCVSatInfrarood, "Infrarood"},
        {frmInstCommCvEnableTijdvakOph, "Tijdvak"},
        {frmInstCommCvAutoStartByStart, "Standaard automatisch ophalen ingeschakeld"},
        {frmInstCommBbtnOk, "Ok"},
        {frmInstCommBbtnAnnuleren, "Annuleren"},
    };
    for (const auto &[b, caption] : buttons)
        b->setText(QString::fromUtf8(caption));
    const std::pair<QLabel *, const char *> labels[] = {
        {lblCVwgwRegBegin, "Begindatum"},      {lblCVwgwRegEind, "Einddatum"},
        {lblRadarInterval, "Interval"},        {lblRadarIntervalMinuten, "minuten"},
        {lblCVnslRecentAantal, "Aantal"},      {lblCVnslTijdvakBegintijd, "Begintijd"},
        {lblCVnslTijdvakEindtijd, "Eindtijd"}, {lblCVophOmde, "Nieuwe gegevens ophalen elke"},
        {lblCVophOmdeMinuten, "minuten"},      {lblCVophTijdvakBegintijd, "Begintijd"},
        {lblCVophTijdvakEindtijd, "Eindtijd"},
    };
    for (const auto &[l, caption] : labels)
        l->setText(QString::fromUtf8(caption));
}

// Prepares the dialog for a new session. Copying Current to Edited first drops whatever an earlier
// session left in the edited copy. The dependent controls come last, because they are derived from
// the ticks that SettingsToForm has just set.
void TfrmInstellingenCommOphalen::InitForm()
{
    // The category handler treats a disabled box as switched off even when it is ticked, so the
    // boxes of the first tab must be enabled before UpdateDependentControls runs.
    for (QCheckBox *box :
         {frmInstCommCvEnableVerw, frmInstCommCvEnableWgw, frmInstCommCvEnableNeerslag,
          frmInstCommCvEnableSatel, frmInstCommCvEnableAutomatischOph, chkbxEps})
        box->setEnabled(true);
    m_init.CopyFetchSettings(TInit::Current, TInit::Edited);
    m_init.CopyProgramSettings(TInit::Current, TInit::Edited);
    SettingsToForm(TInit::Edited);
    frmInstCommPageControl->setCurrentIndex(0);
    UpdateDependentControls();
}

// Brings all enabling in line with the ticks. The rules come first and the categories after them,
// because a rule looks at its own box and not at the category above it. With "Waarnemingen
// regionaal" ticked but "Waarnemingen" off, the rule enables the dates and the category pass then
// disables them again; the other way round they would end up enabled.
void TfrmInstellingenCommOphalen::UpdateDependentControls()
{
    frminstCVupdKeuzesWaargenomenweer();
    frminstCVupdKeuzesNeerslagbeelden();
    frminstCVupdKeuzesSatellietbeelden();
    frminstCVupdKeuzesTijdvakOphalen();
    frminstCVupdKeuzesAutomatischOphalen();
    // The automatic fetch comes after "Tijdvak" because its group contains that box. When it is
    // active, its handler goes through the "Tijdvak" row again, now that the box has been enabled.
    for (QCheckBox *box : {frmInstCommCvEnableVerw, frmInstCommCvEnableWgw,
                           frmInstCommCvEnableNeerslag, frmInstCommCvEnableSatel,
                           frmInstCommCvEnableTijdvakOph, frmInstCommCvEnableAutomatischOph})
        frmInstCommCvEnOrDisableGroupBoxClick(box);
}

// Fills the widgets and the value members from one copy of the settings. It leaves the enabling of
// controls alone; InitForm sees to that afterwards.
void TfrmInstellingenCommOphalen::SettingsToForm(int copy)
{
    const FetchSettings &s = *m_init.GetFetchSettings(copy);
    const ProgramSettings &program = *m_init.GetProgramSettings(copy);
    frmInstCommCvAutoStartByStart->setChecked(program.AutoCollectDataAtStartup);
    for (const auto &[box, field] : m_checks)
        box->setChecked(s.*field);
    (s.bNlHighres ? frminstCVnslGetNlHr : frminstCVnslGetNlLr)->setChecked(true);
    // Both boxes start from the one stored flag, so switching between most recent and period shows
    // the same state until the user changes one of them.
    frminstCVnslWaarnemingen1->setChecked(s.OphNslWaarnemingen);
    frminstCVnslWaarnemingen2->setChecked(s.OphNslWaarnemingen);
    (s.OphNslRecent ? frminstCVnslMeestrecent : frminstCVnslTijdvak)->setChecked(true);

    frminstCVnslRecentAantal->setText(QString::number(s.OphNslRecentAantal));
    frminstCVSatEditVis->setText(QString::number(s.OphSatVisAantal));
    frminstCVSatEditIr->setText(QString::number(s.OphSatIrAantal));

    // The list has to be filled before the stored interval can be looked up in it, and its
    // contents depend on whether the Dutch images are fetched.
    FillRadarIntervalCombo(cmbbxRadarInterval,
                           s.OphNeerslagbeeldenNl ? kNlRadarKind : kOtherRadarKind);
    // Falls back to the first entry when no entry holds the stored interval.
    int chosen = 0;
    for (int i = 0; i < cmbbxRadarInterval->count(); ++i) {
        if (cmbbxRadarInterval->itemData(i).toInt() == s.OphNslInterval)
            chosen = i;
    }
    cmbbxRadarInterval->setCurrentIndex(chosen);
    // An interval the list does not offer would be stored without being shown: the shown one
    // counts.
    RadarIntervalValue = static_cast<std::uint16_t>(cmbbxRadarInterval->itemData(chosen).toInt());
    // The period is laid out again from the present time: the end follows from the clock, the
    // begin from the stored number of images and the interval. What survives between sessions is
    // thus the length of the period, not its dates. The interval must be settled before these two
    // lines, and the end before the begin.
    RadarEndValue = RadarPeriodEnd(m_sysInfo.Now(), RadarIntervalValue);
    RadarBeginValue = RadarPeriodBegin(RadarEndValue, s.OphNslTijdvakAantal, RadarIntervalValue);
    showRadarPeriod();

    ObsBeginValue = s.ObsPeriodStart;
    ObsEndValue = s.ObsPeriodEnd;
    showObservationPeriod();

    // Packs the stored minutes into a date-time for the masked edit; FormToSettings turns it back
    // with FetchEveryMinutes.
    FetchEveryValue = FetchEveryTime(m_sysInfo.Now(), s.OphPerMinuten);
    frminstCVophOmdeEdit->setText(MaskEditDateTimeText(FetchEveryValue, kTimeMode));
    WindowBeginValue = s.OphTijdvakVan;
    WindowEndValue = s.OphTijdvakTot;
    frminstCVophTijdvakBegintijd->setText(MaskEditDateTimeText(WindowBeginValue, kTimeMode));
    frminstCVophTijdvakEindtijd->setText(MaskEditDateTimeText(WindowEndValue, kTimeMode));
}

// Doesn't correct the count itself. Before storing, the OK handler passes each count edit through
// frminstCVEditIntBoxExit, so an empty edit has been filled by the time it is read here.
int TfrmInstellingenCommOphalen::countOf(const QLineEdit *edit) const
{
    return TextToInt(edit->text().trimmed());
}

// The counterpart of SettingsToForm. Dates and times are taken from the value members and not from
// the texts of the edits, so code that changes such an edit must update its member as well.
void TfrmInstellingenCommOphalen::FormToSettings(int copy)
{
    FetchSettings &s = *m_init.GetFetchSettings(copy);
    ProgramSettings &program = *m_init.GetProgramSettings(copy);
    program.AutoCollectDataAtStartup = frmInstCommCvAutoStartByStart->isChecked();
    for (const auto &[box, field] : m_checks)
        s.*field = box->isChecked();
    s.bNlHighres = frminstCVnslGetNlHr->isChecked();
    const bool recent = frminstCVnslMeestrecent->isChecked();
    // Only the box beside the chosen radio button counts. With "Tijdvak" chosen, the first box
    // unticked and the second ticked, the result is true; with most recent images chosen and the
    // same ticks it is false.
    s.OphNslWaarnemingen =
        recent ? frminstCVnslWaarnemingen1->isChecked()
               : frminstCVnslTijdvak->isChecked() && frminstCVnslWaarnemingen2->isChecked();
    s.OphNslRecent = recent;
    s.OphNslRecentAantal = countOf(frminstCVnslRecentAantal);
    s.OphSatVisAantal = countOf(frminstCVSatEditVis);
    s.OphSatIrAantal = countOf(frminstCVSatEditIr);
    s.OphNslInterval = RadarIntervalValue;
    s.RadarPeriodEnd = RadarEndValue;
    // Stores the length of the period as a number of images, from which SettingsToForm computes
    // the begin again. It must use the same interval that is stored above, or the period would
    // come back with another length.
    s.OphNslTijdvakAantal = RadarImageCount(RadarBeginValue, RadarEndValue, RadarIntervalValue);
    s.ObsPeriodStart = ObsBeginValue;
    s.ObsPeriodEnd = ObsEndValue;
    s.OphPerMinuten = FetchEveryMinutes(FetchEveryValue);
    s.OphTijdvakVan = WindowBeginValue;
    s.OphTijdvakTot = WindowEndValue;
}

void TfrmInstellingenCommOphalen::frmInstCommBbtnOkClick()
{
    // An empty or zero count becomes 1 as on leaving its edit, so that it cannot spoil the
    // other changes.
    for (QLineEdit *edit : m_countEdits)
        frminstCVEditIntBoxExit(edit);
    // The form goes to Edited first, and then both kinds of settings to Current, since
    // FormToSettings writes to both. Accepting comes last, so whoever waits for the result finds
    // Current already updated.
    FormToSettings(TInit::Edited);
    m_init.CopyFetchSettings(TInit::Edited, TInit::Current);
    m_init.CopyProgramSettings(TInit::Edited, TInit::Current);
    accept();
}

// There is nothing to undo: changes made on the tabs stay in the widgets and value members until
// OK, and InitForm loads these afresh from Current.
void TfrmInstellingenCommOphalen::frmInstCommBbtnAnnulerenClick()
{
    reject();
}

// Applies one category: shows or hides its tab, enables or disables its containers and then runs
// its rule. The sender is an ordinary argument, so UpdateDependentControls can call this without a
// click. A sender without a row in m_categories has no effect.
void TfrmInstellingenCommOphalen::frmInstCommCvEnOrDisableGroupBoxClick(QObject *sender)
{
    for (const Category &category : m_categories) {
        if (category.check != sender)
            continue;
        // A ticked box that is greyed out counts as off. This matters for "Tijdvak", which keeps
        // its tick while the automatic fetch around it is switched off.
        const bool active = category.check->isEnabled() && category.check->isChecked();
        // "Tijdvak" has no tab of its own and skips this step.
        if (category.tab) {
            SetTabShown(frmInstCommPageControl, frmInstCommPageControl->indexOf(category.tab),
                        active);
        }
        for (QWidget *container : category.containers) {
            EnableChildControls(container, nullptr, active);
            // Back in the active colours too, or text greyed once would stay so.
            SetMaskEditColours(container, active);
        }
        // The loop above enables everything in the containers; the rule then disables what does
        // not apply, such as the period edits while most recent images are chosen. An inactive
        // category must skip its rule, which could otherwise enable controls in a group that has
        // just been disabled.
        if (active && category.rule)
            (this->*category.rule)();
        // "Tijdvak" lies inside the automatic fetch's group, which has just enabled its panel
        // whatever "Tijdvak" shows.
        if (active && category.check == frmInstCommCvEnableAutomatischOph)
            frmInstCommCvEnOrDisableGroupBoxClick(frmInstCommCvEnableTijdvakOph);
    }
}

// Ties the dates and their four spins to the regional box. It does not check whether the
// observations as a whole are switched on; the category handler covers that.
void TfrmInstellingenCommOphalen::frminstCVupdKeuzesWaargenomenweer()
{
    const bool regional = frminstCVwgwRegionaal->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{
             frminstCVwgwRegBeginEdit, frminstCVwgwRegEindEdit, frminstCVwgwRegBeginUDDay,
             frminstCVwgwRegBeginUDMonth, frminstCVwgwRegEindUDDay, frminstCVwgwRegEindUDMonth})
        SetControlsEnabled(w, regional, false);
}

// The two sets of controls are each other's opposite, so one of the two ways of choosing images
// can be edited at a time. The box for expected images goes with the most recent images and is
// greyed for a period.
void TfrmInstellingenCommOphalen::frminstCVupdKeuzesNeerslagbeelden()
{
    const bool recent = frminstCVnslMeestrecent->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{frminstCVnslRecentAantal, frminstCVnslRecentAantalSpin,
                                          frminstCVnslVerwachtebeelden, frminstCVnslWaarnemingen1})
        SetControlsEnabled(w, recent, false);
    for (QWidget *w : std::initializer_list<QWidget *>{
             frminstCVnslTijdvakBegintijd, frminstCVnslTijdvakEindtijd,
             frminstCVnslTijdvakBegintijdSpinYear, frminstCVnslTijdvakBegintijdSpin,
             frminstCVnslTijdvakEindtijdSpinYear, frminstCVnslTijdvakEindtijdSpin,
             frminstCVnslWaarnemingen2})
        SetControlsEnabled(w, !recent, false);
}

// Each of the two image types has its own count, usable while its own box is ticked.
void TfrmInstellingenCommOphalen::frminstCVupdKeuzesSatellietbeelden()
{
    const bool visible = frminstCVSatZichtbaarlicht->isChecked();
    SetControlsEnabled(frminstCVSatEditVis, visible, false);
    SetControlsEnabled(frminstCVSatSpinVis, visible, false);
    const bool infrared = frminstCVSatInfrarood->isChecked();
    SetControlsEnabled(frminstCVSatEditIr, infrared, false);
    SetControlsEnabled(frminstCVSatSpinIr, infrared, false);
}

// Leaves out the "Tijdvak" controls, although they lie in the same group: they have a rule and a
// category row of their own.
void TfrmInstellingenCommOphalen::frminstCVupdKeuzesAutomatischOphalen()
{
    const bool automatic = frmInstCommCvEnableAutomatischOph->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{
             frminstCVophOmdeEdit, frminstCVophOmdeEindtijdSpinDay, frminstCVophOmdeEindtijdSpin,
             frmInstCommCvAutoStartByStart})
        SetControlsEnabled(w, automatic, false);
}

// Looks at the "Tijdvak" box alone. That the panel is also greyed when the automatic fetch is off
// comes from the category handler, which therefore has to run after this rule.
void TfrmInstellingenCommOphalen::frminstCVupdKeuzesTijdvakOphalen()
{
    const bool window = frmInstCommCvEnableTijdvakOph->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{
             frminstCVophTijdvakBegintijd, frminstCVophTijdvakEindtijd,
             frminstCVophTijdvakBegintijdSpinDay, frminstCVophTijdvakBegintijdSpin,
             frminstCVophTijdvakEindtijdSpinDay, frminstCVophTijdvakEindtijdSpin})
        SetControlsEnabled(w, window, false);
}

// Serves the spins made by timeSpin, finding by pointer the edit and value that belong to the one
// clicked. The result is written back to the value member, from which FormToSettings later stores
// it.
void TfrmInstellingenCommOphalen::frminstCVEindtijdSpinUpDownClick(QObject *sender, int direction)
{
    for (const auto &[u, spin] : m_timeSpins) {
        if (u != sender)
            continue;
        // The interval is read at the moment of the click. With 15 minutes chosen in the combo box
        // the radar spins pass a step of 15, while those of the fetch interval and the fetch
        // window pass their fixed step of 1.
        const int step = spin.minuteStep > 0 ? spin.minuteStep : RadarIntervalValue;
        *spin.value = SpinMaskEditDateTime(spin.edit, *spin.value, direction > 0, step, true,
                                           spin.firstField ? 0 : -1, !spin.firstField, spin.mode);
    }
}

// Serves three spins; a sender that is neither of the satellite spins falls through to the radar
// count. The last argument is the lowest count, so stepping down from 1 does not reach 0.
void TfrmInstellingenCommOphalen::frminstCVnslRecentAantalSpinClick(QObject *sender, int direction)
{
    QLineEdit *edit = sender == frminstCVSatSpinVis  ? frminstCVSatEditVis
                      : sender == frminstCVSatSpinIr ? frminstCVSatEditIr
                                                     : frminstCVnslRecentAantal;
    SpinMaskEditInt(edit, direction > 0 ? 1 : -1, true, 1);
}

// A step of 0 leaves the number as it is and just applies the minimum of 1. It is called when a
// count edit loses focus and again from OK; a sender that is not a line edit is ignored.
void TfrmInstellingenCommOphalen::frminstCVEditIntBoxExit(QObject *sender)
{
    if (auto *edit = qobject_cast<QLineEdit *>(sender))
        SpinMaskEditInt(edit, 0, false, 1);
}

// Two flags derived from the sender cover the four spins. The month spin of the end date, for
// example, gives begin false and month true; the day spin of the begin date gives begin true and
// month false.
void TfrmInstellingenCommOphalen::frminstCVwgwRegUDClick(QObject *sender, int direction)
{
    const bool begin = sender == frminstCVwgwRegBeginUDDay || sender == frminstCVwgwRegBeginUDMonth;
    const bool month =
        sender == frminstCVwgwRegBeginUDMonth || sender == frminstCVwgwRegEindUDMonth;
    // Both ends go in and both are taken back, because a step at one end may also move the other.
    // Updating just the end that was clicked could lose such a change.
    const ObservationPeriod period =
        StepObservationPeriod({ObsBeginValue, ObsEndValue}, begin, direction > 0, month);
    ObsBeginValue = period.begin;
    ObsEndValue = period.end;
    showObservationPeriod();
}

// The item data holds the interval in minutes. Besides the user's choice in the list,
// frminstCVnslGetNlClick also calls this directly.
void TfrmInstellingenCommOphalen::cmbbxRadarIntervalChange()
{
    applyRadarInterval(cmbbxRadarInterval->currentData().toInt());
}

// Ticking or unticking the Dutch images changes which intervals are on offer, so the list is
// filled again and its first entry chosen. Setting the index does not emit activated, hence the
// direct call at the end; without it RadarIntervalValue would keep the interval of the previous
// list.
void TfrmInstellingenCommOphalen::frminstCVnslGetNlClick()
{
    FillRadarIntervalCombo(cmbbxRadarInterval,
                           frminstCVnslGetNl->isChecked() ? kNlRadarKind : kOtherRadarKind);
    cmbbxRadarInterval->setCurrentIndex(0);
    cmbbxRadarIntervalChange();
}

// Opens the region map and waits in an event loop of its own until the map is closed. The map is
// created here and destroyed on return, so pointers to it must not outlive this call.
void TfrmInstellingenCommOphalen::frmInstCommCvSelectRegionBtn2Click()
{
    // The nested loop below keeps handling events while this call is still running, so the method
    // could be entered again; a map that is already open is left alone.
    if (RegionMapForm)
        return;
    // The map gets no parent, so the unique_ptr is its sole owner. If RegionMapServices has not
    // been set, the map receives empty services instead of a call to an unset function.
    const std::unique_ptr<TfrmMapNlPresentatie> map = std::make_unique<TfrmMapNlPresentatie>(
        false, 22, QStringLiteral("Kaart Nederland"), nullptr,
        RegionMapServices ? RegionMapServices() : MapWindowServices());
    RegionMapForm = map.get();
    // Minute refresh off: the region map has no pictures to look for.
    map->AutoUpdate = false;
    // Has to be set before show, since Qt does not apply a change of modality to a window that is
    // already visible.
    map->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Connected before the map is shown, so that the signal cannot come before there is a loop to
    // end.
    connect(map.get(), &TfrmMapNlPresentatie::closed, &loop, &QEventLoop::quit);
    map->show();
    loop.exec();
    // Cleared before the map is deleted at the end of the method. Otherwise the pointer would
    // refer to a destroyed window, and the check at the top would turn down each later click.
    RegionMapForm = nullptr;
}

// Adopts a new interval and refits both ends of the period to it. It starts from the times already
// chosen and not from the clock, as SettingsToForm does, so the user's period is kept as far as
// the new interval allows.
void TfrmInstellingenCommOphalen::applyRadarInterval(int minutes)
{
    RadarIntervalValue = static_cast<std::uint16_t>(minutes);
    RadarEndValue = RadarPeriodEnd(RadarEndValue, minutes);
    RadarBeginValue = RadarPeriodEnd(RadarBeginValue, minutes);
    showRadarPeriod();
}

// The edits do not follow the members by themselves; code that assigns RadarBeginValue or
// RadarEndValue directly has to call this afterwards.
void TfrmInstellingenCommOphalen::showRadarPeriod()
{
    frminstCVnslTijdvakEindtijd->setText(MaskEditDateTimeText(RadarEndValue, kDateTimeMode));
    frminstCVnslTijdvakBegintijd->setText(MaskEditDateTimeText(RadarBeginValue, kDateTimeMode));
}

// Shows dates without times, in the mode that fits the "99/99/9999" mask of these two edits.
void TfrmInstellingenCommOphalen::showObservationPeriod()
{
    frminstCVwgwRegBeginEdit->setText(MaskEditDateTimeText(ObsBeginValue, kDateMode));
    frminstCVwgwRegEindEdit->setText(MaskEditDateTimeText(ObsEndValue, kDateMode));
}

// Corrects a count as soon as its edit loses focus. The event is then passed on to the base class
// instead of being reported as handled, so the edit still receives its own focus-out event.
bool TfrmInstellingenCommOphalen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && qobject_cast<QLineEdit *>(watched))
        frminstCVEditIntBoxExit(watched);
    return QDialog::eventFilter(watched, event);
}
