#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class PlaceNameTable;
class QCheckBox;
class QColorDialog;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class TElementsInfo;
class TInit;
class TShape;
class TUpDown;
class TframeRadarNlSelectColor;

// "Instellingen kaartpresentaties": the map settings record of the three maps and of the
// observation and satellite films. It edits the store's edited copy; OK copies it over the
// current one and has the main window apply it, "Standaard" loads the built-in defaults.
class TfrmKaartInstellingen : public QDialog
{
    Q_OBJECT

public:
    enum Map { Nl = 0, Dl = 1, Gb = 2 };
    // The pages in their order, as LoadSettings numbers them.
    enum Page {
        RadarNlPage = 0,
        LandNlPage,
        RadarDlPage,
        LandDlPage,
        RadarGbPage,
        LandGbPage,
        ObsPage,
        SatPage,
    };

    // The controls of a map's radar film page; classes only for Germany and Great Britain.
    struct RadarPage
    {
        QGroupBox *film = nullptr;
        QSlider *trackbar = nullptr;
        QLineEdit *count = nullptr;
        TUpDown *countUpDown = nullptr;
        QCheckBox *forecast = nullptr;
        QComboBox *interval = nullptr;
        QLabel *elementLabel = nullptr;
        QComboBox *element = nullptr;
        std::array<TShape *, 6> classes{};
        std::array<QLabel *, 6> classLabels{};
    };
    // The controls of a map's overlay page.
    struct LandPage
    {
        std::array<QLabel *, 8> colourLabels{};
        std::array<TShape *, 8> colours{};
        QCheckBox *roads = nullptr;
        QCheckBox *rails = nullptr;
        QCheckBox *obs = nullptr;
        QCheckBox *grid10 = nullptr;
        QCheckBox *grid25 = nullptr;
        QComboBox *place = nullptr;
    };

    // Any of the tables and the catalogue may be null: their lists stay empty. apply is what
    // OK runs once the current record holds the new settings (the main window's
    // ApplyMapSettings).
    TfrmKaartInstellingen(TInit *settings, std::array<const PlaceNameTable *, 3> places,
                          const TElementsInfo *catalogue, std::function<void()> apply,
                          QWidget *parent = nullptr);

    void SetCaptions();
    void LoadSettings(bool fillLists, bool showDefaultButtons, int firstPage);
    void FillFromSettings(int copy);
    void StoreToSettings(int copy);

    void BbtnOkClick();
    void BbtnStandaardClick();
    void ColorShapeChange(TShape *shape);
    // direction +1 for the upper arrow, -1 for the lower.
    void SpinAantalbeeldenUpDownClick(TUpDown *sender, int direction);
    void mskedtAantalbeeldenExit(QLineEdit *edit);
    void chkbxGridClick(QCheckBox *sender);
    // sender: spdtBtnDefault7 or spdtBtnDefault12 of the dialog.
    void spdtBtnDefaultClick(QObject *sender);
    void SetShapeColor(TShape *shape, std::uint32_t colour);

    QTabWidget *pgctrlKaartInstellingen;
    std::array<RadarPage, 3> Radar;
    std::array<LandPage, 3> Land;
    QPushButton *spdtBtnDefault7;
    QPushButton *spdtBtnDefault12;
    TframeRadarNlSelectColor *frameRadarNlSelectColor;
    QSlider *trackbarObs;
    QLabel *lblObsElement;
    QComboBox *cmbbxObsElement;
    QSlider *trackbarSat;
    QLineEdit *mskedtSatAantalbeelden;
    TUpDown *updnSatAantalbeelden;
    QPushButton *BbtnOk;
    QPushButton *BbtnAnnuleren;
    QPushButton *BbtnStandaard;
    QColorDialog *clrDialog;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRadarPage(Map map);
    void buildLandPage(Map map);
    void buildObsPage();
    void buildSatPage();
    QWidget *addPage(const QString &name, const QString &caption);
    QGroupBox *group(QWidget *page, const char *name, const QString &caption, QRect geometry);
    QSlider *trackbar(QWidget *parent, const QString &name, int y);
    QLineEdit *countEdit(QWidget *parent, const QString &name, int x, int y, TUpDown **upDown);
    TShape *shape(QWidget *parent, const QString &name, QRect geometry);
    std::array<QLineEdit *, 4> countEdits() const;

    TInit *m_settings;
    std::array<const PlaceNameTable *, 3> m_places;
    const TElementsInfo *m_catalogue;
    std::function<void()> m_apply;
};

extern TfrmKaartInstellingen *frmKaartInstellingen;
