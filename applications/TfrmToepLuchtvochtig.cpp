/*
 * Turns air pressure, air temperature and one chosen humidity quantity into a two-column table of
 * labels and values. The constructor builds and wires the controls, then FormCreate puts in
 * starting values and runs a first calculation. The edits' texts hold the input state; the checked
 * radio button, with id 0, 1 or 2, decides which of the three humidity edits counts. Calculate
 * hands these texts to psychrometrics::solve and shows either the table or the error. The steppers
 * change texts only, so a table on screen stays as it was until Bereken is pressed.
 */
#include "applications/TfrmToepLuchtvochtig.h"

#include "core/ScreenNumbers.h"
#include "core/widgets/MaskEditSpinners.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TUpDown.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace {

// Calculate reads this many entries from both Labels() and Values() without checking their length,
// so it must not exceed either list.
constexpr int kRows = 13;
// The temperatures' range (°C).
constexpr double kLowest = -50.0;
// Also the upper limit for the wet bulb and the dew point while the air temperature's text is no
// number.
constexpr double kHighest = 50.0;

// What the edit's mask admits: blanks before a number of the mask's digits, a sign where the
// mask has one, and a decimal sign: the system's, or the other of comma and point, read alike.
QLineEdit *maskedEdit(const char *name, const char *pattern, int maxLength, bool readOnly)
{
    // Made without a parent; the layout the edit is added to gives it one. The length limits fit
    // the longest starting or limiting texts: "1000.0" is 6 characters and "-50.0" is 5.
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    edit->setReadOnly(readOnly);
    // Each part of the patterns is optional, so an empty text or a lone sign passes while typing.
    // Whoever reads the edit must still expect a text that is no number. The validator checks
    // typing, not setText.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QLatin1String(pattern)), edit));
    edit->setFixedWidth(60);
    return edit;
}

constexpr const char *kPressure = " *[0-9]{0,4}([.,][0-9]?)?";
constexpr const char *kSigned = " *[-+]?[0-9]{0,3}([.,][0-9]?)?";
constexpr const char *kWhole = " *[0-9]{0,3}";

TUpDown *upDown(const char *name)
{
    auto *ud = new TUpDown;
    ud->setObjectName(QLatin1String(name));
    return ud;
}

} // namespace

// FormCreate comes last because it checks a radio button, hides the table and calculates, which
// needs the controls to exist. The relative humidity has no tenths stepper, so its third pointer
// is null and loops over the groups must test it.
TfrmToepLuchtvochtig::TfrmToepLuchtvochtig(TMainFrame &frame, QWidget *owner)
    : ApplicationWindow(frame, owner),
      m_drukEdit(maskedEdit("ToepLuchtvochtigDrukEdit", kPressure, 6, true)),
      m_tempEdit(maskedEdit("ToepLuchtvochtigTempEdit", kSigned, 5, true)),
      m_varRadio(new QGroupBox),
      m_varButtons(new QButtonGroup(this)), m_bol{maskedEdit("ToepLuchtvochtigBolEdit", kSigned, 5,
                                                             false),
                                                  upDown("ToepLuchtvochtigBolUD"),
                                                  upDown("ToepLuchtvochtigBolUDTienden")},
      m_dauw{maskedEdit("ToepLuchtvochtigDauwEdit", kSigned, 5, false),
             upDown("ToepLuchtvochtigDauwUD"), upDown("ToepLuchtvochtigDauwUDTienden")},
      m_rel{maskedEdit("ToepLuchtvochtigRelEdit", kWhole, 3, false),
            upDown("ToepLuchtvochtigRelUD"), nullptr},
      m_bereken(new QPushButton(QStringLiteral("Bereken"))), m_table(new QTableWidget(kRows, 2))
{
    setObjectName(QStringLiteral("frmToepLuchtvochtig"));
    setWindowTitle(QStringLiteral("Toepassing Luchtvochtigheid"));
    PopupPrint()->setObjectName(QStringLiteral("ToepLuchtvochtigAfdrukken"));
    m_varRadio->setObjectName(QStringLiteral("ToepLuchtvochtigVarRadio"));
    m_bereken->setObjectName(QStringLiteral("ToepLuchtvochtigBereken"));
    m_table->setObjectName(QStringLiteral("ToepLuchtvochtTabel"));

    auto *layout = new QVBoxLayout(this);
    auto *inputs = new QGridLayout;
    layout->addLayout(inputs);
    TUpDown *drukUD = upDown("ToepLuchtvochtigDrukUD");
    TUpDown *drukTenths = upDown("ToepLuchtvochtigDrukUDTienden");
    TUpDown *tempUD = upDown("ToepLuchtvochtigTempUD");
    TUpDown *tempTenths = upDown("ToepLuchtvochtigTempUDTienden");
    inputs->addWidget(new QLabel(QStringLiteral("Luchtdruk (hPa)")), 0, 0);
    inputs->addWidget(m_drukEdit, 0, 1);
    inputs->addWidget(drukUD, 0, 2);
    inputs->addWidget(drukTenths, 0, 3);
    inputs->addWidget(new QLabel(QString::fromUtf8("Luchttemperatuur (°C)")), 1, 0);
    inputs->addWidget(m_tempEdit, 1, 1);
    inputs->addWidget(tempUD, 1, 2);
    inputs->addWidget(tempTenths, 1, 3);
    inputs->setColumnStretch(4, 1);

    // The three quantities, each beside its edit and steppers.
    auto *radio = new QGridLayout(m_varRadio);
    const char *const items[] = {"Natteboltemperatuur (°C)", "Dauwpunt (°C)",
                                 "Relatieve luchtvochtigheid (%)"};
    // The groups hold pointers only, so these copies refer to the same controls as the members.
    // Their order must match the captions above and the ids that GivenQuantity translates.
    const Group groups[] = {m_bol, m_dauw, m_rel};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(items[i]));
        m_varButtons->addButton(button, i);
        radio->addWidget(button, i, 0);
        radio->addWidget(groups[i].edit, i, 1);
        radio->addWidget(groups[i].whole, i, 2);
        if (groups[i].tenths)
            radio->addWidget(groups[i].tenths, i, 3);
    }
    radio->setColumnStretch(4, 1);
    layout->addWidget(m_varRadio);
    layout->addWidget(m_bereken, 0, Qt::AlignLeft);

    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(22);
    // 13 rows of 22 pixels and 4 over make 290, so the layout cannot squeeze the rows away.
    m_table->setMinimumHeight(kRows * 22 + 4);
    // Hidden from the start of a calculation until it succeeds, in its place all the while: the
    // controls above it do not move.
    QSizePolicy keep = m_table->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_table->setSizePolicy(keep);
    layout->addWidget(m_table, 1);

    connect(drukUD, &TUpDown::clicked, this,
            [this](int direction) { SpinMaskEditReal(m_drukEdit, direction, 1.0, true); });
    connect(drukTenths, &TUpDown::clicked, this,
            [this](int direction) { SpinMaskEditReal(m_drukEdit, direction, 0.1, true); });
    connect(tempUD, &TUpDown::clicked, this,
            [this](int direction) { StepTemperature(direction, 1.0); });
    connect(tempTenths, &TUpDown::clicked, this,
            [this](int direction) { StepTemperature(direction, 0.1); });
    for (const Group &group : {m_bol, m_dauw}) {
        // The lambdas below capture this pointer by value, because group refers to a temporary
        // copy that is gone after the loop.
        QLineEdit *edit = group.edit;
        connect(group.whole, &TUpDown::clicked, this,
                [this, edit](int direction) { StepBelowTemperature(edit, direction, 1.0); });
        connect(group.tenths, &TUpDown::clicked, this,
                [this, edit](int direction) { StepBelowTemperature(edit, direction, 0.1); });
    }
    connect(m_rel.whole, &TUpDown::clicked, this,
            [this](int direction) { SpinMaskEditIntRange(m_rel.edit, direction, true, 1, 100); });
    // idClicked follows a user's click, not setChecked, so code that checks a button has to call
    // the handler itself, as FormCreate does.
    connect(m_varButtons, &QButtonGroup::idClicked, this,
            [this] { ToepLuchtvochtigVarRadioClick(); });
    connect(m_bereken, &QPushButton::clicked, this, [this] { Calculate(); });

    resize(440, 600);
    FormCreate();
}

// Sets the starting state and calculates once, so that the window opens with a table when the
// calculation succeeds.
void TfrmToepLuchtvochtig::FormCreate()
{
    move(0, 0);
    m_table->hide();
    m_varButtons->button(0)->setChecked(true);
    ToepLuchtvochtigVarRadioClick();
    m_drukEdit->setText(ScreenNumberText(1000.0));
    m_tempEdit->setText(ScreenNumberText(15.0));
    // Wet bulb and dew point equal to the air temperature describe saturated air, which agrees
    // with the 100 % below. Whichever quantity is chosen first, the inputs describe the same air.
    m_bol.edit->setText(ScreenNumberText(15.0));
    m_dauw.edit->setText(ScreenNumberText(15.0));
    m_rel.edit->setText(QStringLiteral("100"));
    Calculate();
}

// The default covers id 0 and also the -1 that checkedId gives when no button is checked.
// Calculate starts from the wet bulb edit in the same way, so quantity and edit stay paired.
psychrometrics::Given TfrmToepLuchtvochtig::GivenQuantity() const
{
    switch (m_varButtons->checkedId()) {
    case 1:
        return psychrometrics::Given::DewPoint;
    case 2:
        return psychrometrics::Given::RelativeHumidity;
    default:
        return psychrometrics::Given::WetBulb;
    }
}

// Leaves only the chosen quantity's edit and steppers enabled. The texts of the others are kept,
// so going back to a quantity finds its value again, unless a falling air temperature has lowered
// it meanwhile.
void TfrmToepLuchtvochtig::ToepLuchtvochtigVarRadioClick()
{
    const int chosen = m_varButtons->checkedId();
    const Group groups[] = {m_bol, m_dauw, m_rel};
    for (int i = 0; i < 3; ++i) {
        const bool enabled = i == chosen;
        SetControlsEnabled(groups[i].edit, enabled, false);
        groups[i].whole->setEnabled(enabled);
        if (groups[i].tenths)
            groups[i].tenths->setEnabled(enabled);
    }
}

void TfrmToepLuchtvochtig::StepTemperature(int direction, double step)
{
    SpinMaskEditRealRange(m_tempEdit, direction, step, true, kLowest, kHighest);
    // A rising air temperature cannot put the other two above it, so only a step down goes on.
    if (direction >= 0)
        return;
    // Neither may stay above the air it belongs to; a text that is no number waits for Bereken
    // to say so.
    const std::optional<double> temperature = ReadScreenNumber(m_tempEdit->text());
    if (!temperature)
        return;
    for (QLineEdit *edit : {m_bol.edit, m_dauw.edit}) {
        // An unreadable text falls back to the air temperature itself, which is not greater than
        // itself, so that text stays as typed. Copying the text rather than a number makes both
        // edits read exactly alike.
        if (ReadScreenNumber(edit->text()).value_or(*temperature) > *temperature)
            edit->setText(m_tempEdit->text());
    }
}

// The upper limit is read anew at each click, so it follows the air temperature: with 15.0 there,
// the range passed is -50.0 to 15.0, and equality is allowed.
void TfrmToepLuchtvochtig::StepBelowTemperature(QLineEdit *edit, int direction, double step)
{
    // Below the air, or within its own range while the air's text is no number, which Bereken
    // reports.
    SpinMaskEditRealRange(edit, direction, step, true, kLowest,
                          ReadScreenNumber(m_tempEdit->text()).value_or(kHighest));
}

// Reads the inputs, solves and fills the table. It hides the table first, so that a failure cannot
// leave old numbers beside new inputs.
void TfrmToepLuchtvochtig::Calculate()
{
    m_table->hide();
    const psychrometrics::Given given = GivenQuantity();
    QLineEdit *givenEdit = m_bol.edit;
    if (given == psychrometrics::Given::DewPoint)
        givenEdit = m_dauw.edit;
    // The humidity is written back before solve reads the edit, so the number on screen and the
    // number calculated with are the same.
    if (given == psychrometrics::Given::RelativeHumidity) {
        givenEdit = m_rel.edit;
        // The value the table is computed for.
        givenEdit->setText(
            QString::number(psychrometrics::HeldRelativeHumidity(givenEdit->text())));
    }
    const psychrometrics::Result result =
        psychrometrics::solve({m_drukEdit->text(), m_tempEdit->text(), givenEdit->text(), given});
    if (!result.ok()) {
        // A failed result may carry no text; then the table just stays hidden without a message.
        if (!result.error.isEmpty())
            ShowMessage(result.error);
        return;
    }
    const QStringList labels = psychrometrics::Labels();
    // 225 pixels, or what the longest label needs in this font to show whole.
    int labelWidth = 225;
    // The column is measured from the font and style in use. With a focus margin of 2 and a frame
    // width of 1, margin is 2 * (2 + 1) + 1 = 7, and a label 240 pixels wide asks for 240 + 7 + 4
    // = 251, more than the 225.
    const QFontMetrics metrics(m_table->font());
    const int margin =
        2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1) +
        m_table->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_table);
    for (const QString &label : labels)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label) + margin + 4);
    m_table->setColumnWidth(0, labelWidth);
    // The state is dereferenced only here, after the ok() test above.
    const QStringList values = psychrometrics::Values(*result.state);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < 2; ++column) {
            const QString &text = column == 0 ? labels[row] : values[row];
            // The first successful calculation creates the items, which the table then owns; later
            // ones only replace their texts.
            if (QTableWidgetItem *item = m_table->item(row, column))
                item->setText(text);
            else
                m_table->setItem(row, column, new QTableWidgetItem(text));
        }
    }
    m_table->show();
}

void TfrmToepLuchtvochtig::ShowMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    this);
    box.exec();
}

void TfrmToepLuchtvochtig::PrintWindow()
{
    PrintFormImage(windowTitle());
}
