/*
 * Builds the map settings dialog in code and moves values between its controls and the settings
 * store. The constructor creates the pages, then sets the captions, then loads the values, because
 * each step uses the widgets of the one before. LoadSettings copies the current record to the
 * edited one and FillFromSettings shows it; while the user works, changes live in the controls
 * alone. OK reads the controls back with StoreToSettings, copies the edited record over the
 * current one and runs the apply callback. Closing by Annuleren therefore leaves the current
 * record as it was.
 */
#include "maps/TfrmKaartInstellingen.h"

#include "core/PlaceNameTable.h"
#include "core/Standard.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/widgets/FitToText.h"
#include "core/widgets/MaskEditSpinners.h"
#include "core/widgets/PeriodDialogParts.h"
#include "core/widgets/RadarIntervalCombo.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TShape.h"
#include "core/widgets/TUpDown.h"
#include "maps/TframeRadarNlSelectColor.h"
#include "platform/colour/ColorRef.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

// The constructor does not register the dialog here; the pointer stays null until it is assigned
// elsewhere.
TfrmKaartInstellingen *frmKaartInstellingen = nullptr;

namespace {

// This table and the two after it are indexed by the Map enum, so their order must stay Nl, Dl,
// Gb.
const char *const kMapSuffix[] = {"Nl", "Dl", "Gb"};
const char *const kMapCaption[] = {"NL", "D", "GB"};
const int kDataKind[] = {24, 25, 26};

// The stored value of a shape: a system colour survives a dialog that did not change it.
const char *const kColourProperty = "colorRef";

// Row 0 is Germany and row 1 Great Britain, so a map's row is map - 1. The Netherlands has no row,
// since its colours are edited in the scale frame.
const char *const kClassTexts[2][6] = {
    {"0.1 - 0.4", "0.4 - 2.0 ", "2.0 - 8.0 ", "8.0 - 35 ", "35 - 150", "> 150"},
    {"0.125 - 1.0", "1.0 - 4.0", "4.0 - 8.0", "8.0 - 16.0", "16.0 - 32.0", "> 32"},
};

// The position is also the index into a block's Colours. Entries 4 and 5 are the two that
// buildLandPage hides for Great Britain, so reordering the texts means changing that code too.
const char *const kColourTexts[8] = {
    "Land",       "Water",       "Grenzen",     "Autosnelwegen", "Secundaire wegen",
    "Spoorwegen", "Plaatsnamen", "Weerselement"};

// QString::arg replaces the lowest numbered marker first, so a stem may keep %2 for a second arg
// by the caller: "shpLandkaartKleur%2%1" for Gb becomes "shpLandkaartKleur%2Gb", and .arg("3")
// then makes it "shpLandkaartKleur3Gb".
QString nameOf(const char *stem, int map)
{
    return QString::fromLatin1(stem).arg(QLatin1String(kMapSuffix[map]));
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, int x, int y,
              int width = 120)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(x, y, width, 16);
    return l;
}

QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &text, int x, int y)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setGeometry(x, y, 200, 20);
    return box;
}

QComboBox *comboBox(QWidget *parent, const QString &name, QRect geometry)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setGeometry(geometry);
    return combo;
}

// The index a stored number selects: the first item for one outside the list.
int indexWithin(const QComboBox *combo, std::int32_t index)
{
    // -1 is Qt's "nothing selected". storeIndex recognises it later and leaves the stored number
    // alone.
    if (combo->count() == 0)
        return -1;
    return index >= 0 && index < combo->count() ? index : 0;
}

// An empty list keeps the stored number: there was nothing to choose from.
void storeIndex(const QComboBox *combo, std::int32_t &field)
{
    if (combo->currentIndex() >= 0)
        field = combo->currentIndex();
}

// Spaces are taken out before the conversion, so a field holding "1 2" is converted as "12".
int countOf(const QLineEdit *edit)
{
    return TextToInt(edit->text().remove(QLatin1Char(' ')));
}

// The elements for which LoadSettings passes true as GetCaption's second argument.
bool withUnit(int element)
{
    return element == 69 || element == 70 || element == 146;
}

} // namespace

TfrmKaartInstellingen::TfrmKaartInstellingen(TInit *settings,
                                             std::array<const PlaceNameTable *, 3> places,
                                             const TElementsInfo *catalogue,
                                             std::function<void()> apply, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_places(places), m_catalogue(catalogue),
      m_apply(std::move(apply))
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("frmKaartInstellingen"));
    setFixedSize(553, 387);

    pgctrlKaartInstellingen = new QTabWidget(this);
    pgctrlKaartInstellingen->setObjectName(QStringLiteral("pgctrlKaartInstellingen"));
    pgctrlKaartInstellingen->setGeometry(4, 4, 545, 342);
    // Tabs are numbered in the order they are added. Radar and land page per map, then
    // observations and satellite, gives exactly the numbers of the Page enum, on which
    // LoadSettings's firstPage depends.
    for (int map = Nl; map <= Gb; ++map) {
        buildRadarPage(Map(map));
        buildLandPage(Map(map));
    }
    buildObsPage();
    buildSatPage();

    BbtnOk = perioddialog::button(this, "BbtnOk", "Ok", 8, 353);
    BbtnOk->setDefault(true);
    BbtnAnnuleren = perioddialog::button(this, "BbtnAnnuleren", "Annuleren", 104, 353);
    BbtnStandaard = perioddialog::button(this, "BbtnStandaard", "Standaard", 455, 353);
    connect(BbtnOk, &QPushButton::clicked, this, &TfrmKaartInstellingen::BbtnOkClick);
    connect(BbtnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    connect(BbtnStandaard, &QPushButton::clicked, this, &TfrmKaartInstellingen::BbtnStandaardClick);

    clrDialog = new QColorDialog(this);
    clrDialog->setObjectName(QStringLiteral("clrDialog"));
    clrDialog->setOption(QColorDialog::DontUseNativeDialog);

    // Must come after all pages are built, as it looks up labels by name and uses the result at
    // once.
    SetCaptions();
    fittotext::ShowEveryTab(pgctrlKaartInstellingen, {BbtnStandaard});
    // LoadSettings decides later whether the dialog's own pair is shown. The frame's pair stays
    // hidden here and serves only as the sender that spdtBtnDefaultClick passes on.
    spdtBtnDefault7->hide();
    spdtBtnDefault12->hide();
    frameRadarNlSelectColor->spdtBtnDefault7->hide();
    frameRadarNlSelectColor->spdtBtnDefault12->hide();
    perioddialog::centre(this);
    // Without a store the dialog still opens, but with the place and element lists unfilled and
    // the controls as they were built.
    if (m_settings)
        LoadSettings(true, true, 0);
}

// The page is created without a parent; addTab makes the tab widget its owner, so it is deleted
// along with the dialog.
QWidget *TfrmKaartInstellingen::addPage(const QString &name, const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    pgctrlKaartInstellingen->addTab(page, caption);
    return page;
}

// Several pages use the same box names, such as grpbxFilm, so a dialog-wide findChild by that name
// is ambiguous. Keep the returned pointer when a box is needed later.
QGroupBox *TfrmKaartInstellingen::group(QWidget *page, const char *name, const QString &caption,
                                        QRect geometry)
{
    auto *box = new QGroupBox(caption, page);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    return box;
}

// Builds the slider with its three labels, placed relative to y. QSlider clamps to the range set
// here, so a stored speed of 120 would show as 100, and OK would write 100 back.
QSlider *TfrmKaartInstellingen::trackbar(QWidget *parent, const QString &name, int y)
{
    label(parent, name + QStringLiteral("Snelheid"), QStringLiteral("Snelheid"), 12, y + 4, 70);
    label(parent, name + QStringLiteral("Min"), QStringLiteral("-"), 84, y + 4, 10);
    auto *bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setGeometry(96, y, 200, 24);
    bar->setRange(0, 100);
    bar->setSingleStep(5);
    bar->setPageStep(5);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(10);
    label(parent, name + QStringLiteral("Plus"), QStringLiteral("+"), 300, y + 4, 10);
    return bar;
}

// Creates the number field and its arrows as a pair and hands the arrows back through upDown,
// which must not be null. A new pair also has to be added to countEdits and to the list in
// SpinAantalbeeldenUpDownClick, or neither arrows nor focus loss will have an effect.
QLineEdit *TfrmKaartInstellingen::countEdit(QWidget *parent, const QString &name, int x, int y,
                                            TUpDown **upDown)
{
    label(parent, name + QStringLiteral("Label"), QStringLiteral("Aantal beelden"), x, y, 100);
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Up to four digits, blanks for the empty places.
    edit->setInputMask(QStringLiteral("0000; "));
    edit->setGeometry(x, y + 18, 50, 22);
    // Lets the dialog's eventFilter see the field lose focus and tidy its number.
    edit->installEventFilter(this);
    auto *arrows = new TUpDown(parent);
    // The arrows' name follows from the field's: "mskedtRadarNlAantalbeelden" gives
    // "updnRadarNlAantalbeelden".
    arrows->setObjectName(QString(name).replace(QStringLiteral("mskedt"), QStringLiteral("updn")));
    arrows->setGeometry(x + 51, y + 18, 16, 22);
    connect(arrows, &TUpDown::clicked, this,
            [this, arrows](int direction) { SpinAantalbeeldenUpDownClick(arrows, direction); });
    *upDown = arrows;
    return edit;
}

TShape *TfrmKaartInstellingen::shape(QWidget *parent, const QString &name, QRect geometry)
{
    auto *s = new TShape(parent);
    s->setObjectName(name);
    s->setGeometry(geometry);
    s->setCursor(Qt::PointingHandCursor);
    // The lambda captures the shape, so one handler can serve all the colour boxes.
    connect(s, &TShape::pressed, this, [this, s] { ColorShapeChange(s); });
    return s;
}

// Most texts are left empty here and filled by SetCaptions, which finds the labels without a
// struct member by the object names given here. A name changed in one place must be changed in the
// other.
void TfrmKaartInstellingen::buildRadarPage(Map map)
{
    RadarPage &p = Radar[map];
    const QString suffix = QLatin1String(kMapSuffix[map]);
    QWidget *page = addPage(nameOf("tbshtRadar%1", map),
                            QStringLiteral("Neerslagbeelden ") + QLatin1String(kMapCaption[map]));
    p.film = group(page, "grpbxFilm", QStringLiteral(" Film "), QRect(6, 2, 525, 146));
    p.trackbar = trackbar(p.film, nameOf("trackbarRadar%1", map), 18);
    p.count = countEdit(p.film, nameOf("mskedtRadar%1Aantalbeelden", map), 340, 14, &p.countUpDown);
    p.forecast = checkBox(p.film, nameOf("chkbxRadar%1Verwachtbeeld", map), QString(), 12, 52);
    label(p.film, nameOf("lblRadar%1Interval", map), QString(), 12, 86, 70);
    p.interval = comboBox(p.film, nameOf("cmbbxRadar%1Interval", map), QRect(96, 82, 60, 24));
    label(p.film, nameOf("lblRadar%1Minuten", map), QString(), 162, 86, 70);
    p.elementLabel = label(p.film, nameOf("lblRadar%1Element", map), QString(), 12, 116, 100);
    p.element = comboBox(p.film, nameOf("cmbbxRadar%1Element", map), QRect(116, 112, 260, 24));

    QGroupBox *colours =
        group(page, "grpbxKleuren", QStringLiteral(" Kleuren "), QRect(6, 150, 525, 160));
    label(colours, nameOf("lblRadar%1Intensiteit", map), QString(), 12, 20, 200);
    // The Netherlands gets the scale frame and two default buttons in place of the six colour
    // boxes.
    if (map == Nl) {
        spdtBtnDefault7 = new QPushButton(colours);
        spdtBtnDefault7->setObjectName(QStringLiteral("spdtBtnDefault7"));
        spdtBtnDefault7->setGeometry(316, 14, 90, 24);
        spdtBtnDefault12 = new QPushButton(colours);
        spdtBtnDefault12->setObjectName(QStringLiteral("spdtBtnDefault12"));
        spdtBtnDefault12->setGeometry(412, 14, 90, 24);
        connect(spdtBtnDefault7, &QPushButton::clicked, this,
                [this] { spdtBtnDefaultClick(spdtBtnDefault7); });
        connect(spdtBtnDefault12, &QPushButton::clicked, this,
                [this] { spdtBtnDefaultClick(spdtBtnDefault12); });
        frameRadarNlSelectColor = new TframeRadarNlSelectColor(colours);
        // Its paint box is 480 pixels wide beside the 42 of the buttons.
        frameRadarNlSelectColor->setGeometry(2, 42, 522, 114);
        // Leaves classes and classLabels null for this map, so every loop over them has to skip
        // Nl.
        return;
    }
    // Two columns of three. For i = 4 the column is 1 and the row 1, which puts the label at x
    // 262, y 79 and the colour box at x 382, y 78.
    for (int i = 0; i < 6; ++i) {
        const int column = i / 3;
        const int row = i % 3;
        const int x = 12 + column * 250;
        const int y = 48 + row * 30;
        p.classLabels[i] = label(colours, nameOf("lblRadar%1Kleur", map) + QString::number(i + 1),
                                 QString(), x, y + 1, 110);
        p.classes[i] = shape(colours,
                             QStringLiteral("shpRadar") + suffix + QStringLiteral("Kleur") +
                                 QString::number(i + 1),
                             QRect(x + 120, y, 40, 18));
    }
}

// Builds the eight colour boxes, the overlay switches and the place list. The boxes are made for
// every map, so that loading and saving can run over all eight without a special case.
void TfrmKaartInstellingen::buildLandPage(Map map)
{
    LandPage &p = Land[map];
    QWidget *page = addPage(nameOf("tbshtLandkaart%1", map),
                            QStringLiteral("Landkaart ") + QLatin1String(kMapCaption[map]));
    QGroupBox *colours =
        group(page, "grpbxKleuren", QStringLiteral(" Kleuren "), QRect(6, 2, 260, 308));
    for (int i = 0; i < 8; ++i) {
        const int y = 24 + i * 34;
        const QString number = QString::number(i + 1);
        p.colourLabels[i] = label(colours, nameOf("lblLandkaartKleur%2%1", map).arg(number),
                                  QString(), 12, y + 1, 130);
        p.colours[i] =
            shape(colours, nameOf("shpLandkaartKleur%2%1", map).arg(number), QRect(150, y, 60, 18));
    }
    QGroupBox *overlays =
        group(page, "grpbxOverlays", QStringLiteral(" Overlays "), QRect(272, 2, 259, 168));
    p.roads = checkBox(overlays, nameOf("chkbxOverlayWegen%1", map), QString(), 12, 22);
    p.rails = checkBox(overlays, nameOf("chkbxOverlaySpoor%1", map), QString(), 12, 50);
    p.obs = checkBox(overlays, nameOf("chkbxOverlayObs%1", map), QString(), 12, 78);
    p.grid10 = checkBox(overlays, nameOf("chkbxGrid10km%1", map), QString(), 12, 106);
    p.grid25 = checkBox(overlays, nameOf("chkbxGrid25km%1", map), QString(), 12, 134);
    // clicked is emitted for the user's clicks but not for setChecked. Loading a record therefore
    // does not trigger the handler, nor does the handler trigger itself when it clears the other
    // box.
    for (QCheckBox *grid : {p.grid10, p.grid25})
        connect(grid, &QCheckBox::clicked, this, [this, grid] { chkbxGridClick(grid); });
    QGroupBox *place =
        group(page, "grpbxPlaatsnaam", QStringLiteral("Plaatsnaam"), QRect(272, 176, 259, 80));
    label(place, nameOf("lblPlaats%1", map), QString(), 12, 24, 100);
    p.place = comboBox(place, nameOf("cmbbxPlaats%1", map), QRect(12, 44, 235, 24));

    if (map == Gb) {
        // Great Britain's overlays have neither secondary roads nor rails; the record keeps
        // their fields all the same.
        for (int i : {4, 5}) {
            p.colourLabels[i]->hide();
            p.colours[i]->hide();
        }
        // A disabled box keeps its check mark, so the stored railway flag passes through loading
        // and saving unchanged.
        p.rails->setEnabled(false);
    }
}

// This page has a speed and an element but no picture count, unlike the satellite page, which has
// a speed and a count.
void TfrmKaartInstellingen::buildObsPage()
{
    QWidget *page = addPage(QStringLiteral("tbshtObs"), QStringLiteral("Waarnemingen"));
    QGroupBox *film = group(page, "grpbxFilm", QStringLiteral(" Film "), QRect(6, 2, 525, 90));
    trackbarObs = trackbar(film, QStringLiteral("trackbarObs"), 18);
    lblObsElement = label(film, QStringLiteral("lblObsElement"), QString(), 12, 58, 100);
    cmbbxObsElement = comboBox(film, QStringLiteral("cmbbxObsElement"), QRect(116, 54, 260, 24));
}

void TfrmKaartInstellingen::buildSatPage()
{
    QWidget *page = addPage(QStringLiteral("tbshtSat"), QStringLiteral("Satellietbeelden"));
    QGroupBox *film = group(page, "grpbxFilm", QStringLiteral(" Film "), QRect(6, 2, 525, 90));
    trackbarSat = trackbar(film, QStringLiteral("trackbarSat"), 18);
    mskedtSatAantalbeelden =
        countEdit(film, QStringLiteral("mskedtSatAantalbeelden"), 340, 14, &updnSatAantalbeelden);
}

// Sets texts only and no values, so it can be called again without losing the user's input.
void TfrmKaartInstellingen::SetCaptions()
{
    setWindowTitle(QStringLiteral("Instellingen kaartpresentaties"));
    spdtBtnDefault7->setText(QStringLiteral("  6 kleuren"));
    spdtBtnDefault12->setText(QStringLiteral("11 kleuren"));
    for (int map = Nl; map <= Gb; ++map) {
        RadarPage &r = Radar[map];
        r.forecast->setText(QStringLiteral("Verwacht neerslagbeeld"));
        // The findChild results here are used without a null check; they rely on buildRadarPage
        // having used the same name.
        r.film->findChild<QLabel *>(nameOf("lblRadar%1Interval", map))
            ->setText(QStringLiteral("Interval"));
        r.film->findChild<QLabel *>(nameOf("lblRadar%1Minuten", map))
            ->setText(QStringLiteral("minuten"));
        r.elementLabel->setText(QStringLiteral("Weerselement"));
        findChild<QLabel *>(nameOf("lblRadar%1Intensiteit", map))
            ->setText(QStringLiteral("Neerslagintensiteit (mm/uur)"));
        // The map test sits in the loop condition because Nl has no class labels to write to. For
        // Gb, map is 2 and the texts come from row 1.
        for (int i = 0; map != Nl && i < 6; ++i)
            r.classLabels[i]->setText(QString::fromUtf8(kClassTexts[map - 1][i]));

        LandPage &l = Land[map];
        for (int i = 0; i < 8; ++i)
            l.colourLabels[i]->setText(QString::fromUtf8(kColourTexts[i]));
        l.roads->setText(QStringLiteral("Wegen"));
        l.rails->setText(QStringLiteral("Spoor"));
        l.obs->setText(QStringLiteral("Waarnemingen"));
        l.grid10->setText(QStringLiteral("10 km grid"));
        l.grid25->setText(QStringLiteral("25 km grid"));
        findChild<QLabel *>(nameOf("lblPlaats%1", map))->setText(QStringLiteral("Plaatsnaam"));
    }
    lblObsElement->setText(QStringLiteral("Weerselement"));
}

// Prepares the dialog for a fresh session: lists first, then tabs and buttons, and the values
// last, since an index can only be selected once its item exists. fillLists false keeps the place
// and element lists of an earlier call; firstPage is a number of the Page enum.
void TfrmKaartInstellingen::LoadSettings(bool fillLists, bool showDefaultButtons, int firstPage)
{
    // The interval lists are refilled on every call, whatever fillLists says. FillFromSettings
    // finds the stored interval among these items, so this has to happen before it.
    FillRadarIntervalCombo(Radar[Nl].interval, kDataKind[Nl]);
    FillRadarIntervalCombo(Radar[Gb].interval, kDataKind[Gb]);
    FillRadarIntervalCombo(Radar[Dl].interval, kDataKind[Dl]);
    // BbtnOkClick disables these three; without this a dialog that is used again would open with
    // dead buttons.
    BbtnOk->setEnabled(true);
    BbtnStandaard->setEnabled(true);
    BbtnAnnuleren->setEnabled(true);

    if (fillLists) {
        for (int map = Nl; map <= Gb; ++map) {
            QComboBox *combo = Land[map].place;
            combo->clear();
            if (const PlaceNameTable *table = m_places[map]) {
                QString name;
                // Runs until GetName returns false. Items are added in table order, so a combo
                // index equals the table index kept in PlaceIndex.
                for (std::int32_t i = 0; table->GetName(i, name); ++i)
                    combo->addItem(name);
            }
        }
        // Without a catalogue the elements are still added, with an empty text, so the positions
        // keep matching the stored index.
        const auto caption = [this](int element) {
            return m_catalogue ? m_catalogue->GetCaption(element, withUnit(element)) : QString();
        };
        // ElementIndex is a position in RadarMapElements and not an element number, so changing
        // the order of that list changes what a stored index means.
        for (RadarPage &r : Radar) {
            r.element->clear();
            for (int element : TInit::RadarMapElements)
                r.element->addItem(caption(element));
        }
        cmbbxObsElement->clear();
        for (int element : TInit::ObsMapElements)
            cmbbxObsElement->addItem(caption(element));
    }

    for (int i = 0; i < pgctrlKaartInstellingen->count(); ++i)
        SetTabShown(pgctrlKaartInstellingen, i, true);
    for (RadarPage &r : Radar) {
        r.elementLabel->show();
        r.element->show();
    }
    lblObsElement->show();
    cmbbxObsElement->show();

    // A negative firstPage counts as 0. The search takes the first visible tab from there on, for
    // example 3 for LandDlPage; with a number past the last tab the current tab stays.
    for (int i = qMax(0, firstPage); i < pgctrlKaartInstellingen->count(); ++i) {
        if (pgctrlKaartInstellingen->isTabVisible(i)) {
            pgctrlKaartInstellingen->setCurrentIndex(i);
            break;
        }
    }

    spdtBtnDefault7->setVisible(showDefaultButtons);
    spdtBtnDefault12->setVisible(showDefaultButtons);

    // Overwrites whatever an earlier, cancelled session left in the edited copy, so the dialog
    // always starts from the settings in force.
    if (m_settings)
        m_settings->CopyMapSettings(TInit::Current, TInit::Edited);
    FillFromSettings(TInit::Edited);
}

// The shape shows the converted QColor while the property keeps the exact number. StoreToSettings
// reads only the property, so a colour set on the shape by another route would not be saved.
void TfrmKaartInstellingen::SetShapeColor(TShape *shape, std::uint32_t colour)
{
    shape->SetShapeColor(colorref::toQColor(colour));
    shape->setProperty(kColourProperty, QVariant::fromValue(colour));
}

// Shows one copy of the record in the controls and changes nothing in the store. It returns early
// without a store or record.
void TfrmKaartInstellingen::FillFromSettings(int copy)
{
    MapSettings *record = m_settings ? m_settings->GetMapSettings(copy) : nullptr;
    if (!record)
        return;
    for (int map = Nl; map <= Gb; ++map) {
        const MapSettings::Block &b = record->Blocks[map];
        LandPage &l = Land[map];
        l.roads->setChecked(b.DrawRoads);
        l.rails->setChecked(b.DrawRailways);
        l.obs->setChecked(b.DrawObsLayer);
        l.grid10->setChecked(b.DrawGrid10km);
        l.grid25->setChecked(b.DrawGrid25km);
        l.place->setCurrentIndex(indexWithin(l.place, b.PlaceIndex));
        for (size_t i = 0; i < l.colours.size(); ++i)
            SetShapeColor(l.colours[i], b.Colours[i]);

        RadarPage &r = Radar[map];
        r.trackbar->setValue(b.FilmSpeed);
        r.forecast->setChecked(b.ShowForecast);
        r.count->setText(QString::number(b.ImageCount));
        r.element->setCurrentIndex(indexWithin(r.element, b.ElementIndex));
        // The combo items carry the interval as a pointer-sized object, so the number is cast to
        // the same form to look it up.
        const int interval = IndexOfObject(
            r.interval, reinterpret_cast<const void *>(static_cast<quintptr>(b.Interval)));
        // An interval that is not in the list falls back to the first item, and OK then stores
        // that item's interval. An empty list gives -1, and the stored interval is kept.
        r.interval->setCurrentIndex(interval >= 0 ? interval : indexWithin(r.interval, 0));
        if (map == Nl) {
            // Assigning the public Palette field does not repaint the frame by itself, hence the
            // Refresh.
            frameRadarNlSelectColor->Palette = b.Palette;
            frameRadarNlSelectColor->Refresh();
        } else {
            // The six classes are palette entries 1 to 6; entry 0 has no control in this dialog
            // and is left out in both directions.
            for (size_t i = 0; i < r.classes.size(); ++i)
                SetShapeColor(r.classes[i], b.Palette[i + 1]);
        }
    }
    trackbarObs->setValue(record->ObsFilmSpeed);
    cmbbxObsElement->setCurrentIndex(indexWithin(cmbbxObsElement, record->ObsElementIndex));
    trackbarSat->setValue(record->SatFilmSpeed);
    mskedtSatAantalbeelden->setText(QString::number(record->SatPictureCount));
}

// The counterpart of FillFromSettings: a control added to one needs its line in the other, or its
// value is lost on OK. Counts are taken as they stand in the fields, so BbtnOkClick tidies them
// first.
void TfrmKaartInstellingen::StoreToSettings(int copy)
{
    MapSettings *record = m_settings ? m_settings->GetMapSettings(copy) : nullptr;
    if (!record)
        return;
    const auto colourOf = [](const TShape *shape) {
        return shape->property(kColourProperty).value<std::uint32_t>();
    };
    for (int map = Nl; map <= Gb; ++map) {
        MapSettings::Block &b = record->Blocks[map];
        const LandPage &l = Land[map];
        b.DrawRoads = l.roads->isChecked();
        b.DrawRailways = l.rails->isChecked();
        b.DrawObsLayer = l.obs->isChecked();
        b.DrawGrid10km = l.grid10->isChecked();
        b.DrawGrid25km = l.grid25->isChecked();
        storeIndex(l.place, b.PlaceIndex);
        for (size_t i = 0; i < l.colours.size(); ++i)
            b.Colours[i] = colourOf(l.colours[i]);

        const RadarPage &r = Radar[map];
        b.FilmSpeed = r.trackbar->value();
        b.ShowForecast = r.forecast->isChecked();
        b.ImageCount = countOf(r.count);
        storeIndex(r.element, b.ElementIndex);
        // With nothing selected currentData would be empty and convert to 0, so the stored
        // interval is left alone.
        if (r.interval->currentIndex() >= 0)
            b.Interval = static_cast<std::int32_t>(r.interval->currentData().value<quintptr>());
        if (map == Nl) {
            b.Palette = frameRadarNlSelectColor->Palette;
        } else {
            // Writes entries 1 to 6 only; the rest of the palette keeps what the record already
            // held.
            for (size_t i = 0; i < r.classes.size(); ++i)
                b.Palette[i + 1] = colourOf(r.classes[i]);
        }
    }
    record->ObsFilmSpeed = trackbarObs->value();
    storeIndex(cmbbxObsElement, record->ObsElementIndex);
    record->SatFilmSpeed = trackbarSat->value();
    record->SatPictureCount = countOf(mskedtSatAantalbeelden);
}

// The order Nl, Dl, Gb, satellite must match the arrows in SpinAantalbeeldenUpDownClick, which
// pairs the two lists by index.
std::array<QLineEdit *, 4> TfrmKaartInstellingen::countEdits() const
{
    return {Radar[Nl].count, Radar[Dl].count, Radar[Gb].count, mskedtSatAantalbeelden};
}

void TfrmKaartInstellingen::BbtnOkClick()
{
    // Prevents a second click while the settings are being applied. LoadSettings enables the
    // buttons again.
    BbtnOk->setEnabled(false);
    BbtnStandaard->setEnabled(false);
    BbtnAnnuleren->setEnabled(false);
    // Enter presses the default button without the field losing focus, so the tidying done on
    // leaving a field may not have run yet.
    for (QLineEdit *edit : countEdits())
        SpinMaskEditInt(edit, 0, false, 1);
    StoreToSettings(TInit::Edited);
    // The copy has to precede m_apply, which works from the current record.
    if (m_settings)
        m_settings->CopyMapSettings(TInit::Edited, TInit::Current);
    SetBusyCursor(true);
    if (m_apply)
        m_apply();
    SetBusyCursor(false);
    accept();
}

// Replaces the values on all pages, not just the visible one. Only the edited copy changes, so the
// defaults take effect with OK and Annuleren still drops them.
void TfrmKaartInstellingen::BbtnStandaardClick()
{
    if (m_settings)
        m_settings->CopyMapSettings(TInit::Standard, TInit::Edited);
    FillFromSettings(TInit::Edited);
}

// Opens the colour dialog on the shape's present colour. Cancelling returns before SetShapeColor,
// so the stored number, possibly a system colour, is not replaced by a plain RGB value.
void TfrmKaartInstellingen::ColorShapeChange(TShape *shape)
{
    clrDialog->setCurrentColor(shape->BrushColor());
    if (clrDialog->exec() != QDialog::Accepted)
        return;
    SetShapeColor(shape, colorref::fromQColor(clrDialog->currentColor()));
}

// Finds the field that belongs to the clicked arrows by its position in the two lists. A direction
// above 0 steps by 1, anything else by -1, and an unknown sender does nothing.
void TfrmKaartInstellingen::SpinAantalbeeldenUpDownClick(TUpDown *sender, int direction)
{
    const std::array<TUpDown *, 4> arrows = {Radar[Nl].countUpDown, Radar[Dl].countUpDown,
                                             Radar[Gb].countUpDown, updnSatAantalbeelden};
    const std::array<QLineEdit *, 4> edits = countEdits();
    for (size_t i = 0; i < arrows.size(); ++i) {
        if (arrows[i] == sender)
            SpinMaskEditInt(edits[i], direction > 0 ? 1 : -1, true, 1);
    }
}

// A step of 0 leaves the adding out and has the shared helper only go over the number; BbtnOkClick
// makes the same call.
void TfrmKaartInstellingen::mskedtAantalbeeldenExit(QLineEdit *edit)
{
    SpinMaskEditInt(edit, 0, false, 1);
}

// The event is passed on to the base class and not swallowed, so the field still handles its own
// loss of focus.
bool TfrmKaartInstellingen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        for (QLineEdit *edit : countEdits()) {
            if (watched == edit)
                mskedtAantalbeeldenExit(edit);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keeps the two grids of one map from being on together: ticking 10 km clears 25 km and the
// reverse. Unticking changes nothing else, so both may be off, and the other maps are not touched
// because the sender matches in one LandPage only.
void TfrmKaartInstellingen::chkbxGridClick(QCheckBox *sender)
{
    for (LandPage &l : Land) {
        if (sender == l.grid10 && l.grid10->isChecked())
            l.grid25->setChecked(false);
        else if (sender == l.grid25 && l.grid25->isChecked())
            l.grid10->setChecked(false);
    }
}

// The frame's handler expects its own buttons as sender, so the dialog's button is translated to
// the frame's hidden one. A resulting palette stays in the frame until StoreToSettings copies it
// to the record.
void TfrmKaartInstellingen::spdtBtnDefaultClick(QObject *sender)
{
    if (sender == spdtBtnDefault7)
        frameRadarNlSelectColor->spdtBtnDefaultClick(frameRadarNlSelectColor->spdtBtnDefault7);
    else if (sender == spdtBtnDefault12)
        frameRadarNlSelectColor->spdtBtnDefaultClick(frameRadarNlSelectColor->spdtBtnDefault12);
    frameRadarNlSelectColor->Refresh();
}
