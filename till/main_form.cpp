/*
 * Builds the sales screen's widgets in code. The constructor creates the panels in drawing order,
 * fills them through the Build helpers, adds the Bestand menu, connects the handlers and records
 * the design extent. BindData must come next: it stores the data module, installs the ticket
 * printers and points the grids, texts and line-navigation buttons at the module's data sources.
 * event and showEvent call FormActivate while laidOut_ is false, and a deactivation with no modal
 * dialog open clears it, so the screen is laid out again when the waiter comes back.
 */
#include "till/main_form.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include "platform/ui/db_grid.h"
#include "platform/ui/db_text.h"
#include "platform/ui/error_display.h"
#include "platform/ui/record_grid.h"
#include "till/data/data_module.h"
#include "till/day_closing_form.h"
#include "till/form_style.h"
#include "till/history_form.h"
#include "till/password_form.h"
#include "till/screen_colors.h"
#include "till/ticket_printers.h"
#include "till/till_program.h"

namespace till {
namespace {

// Stand-ins for the screen's fonts: a plain sans serif and a fixed-width face.
QFont Font(int pixels, bool bold = false, const char* family = "Liberation Sans") {
  QFont font(family);
  // Sizes are in pixels, not points, so the text keeps its size next to the pixel geometry of the
  // widgets.
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

void SetColor(QWidget& widget, QPalette::ColorRole role, const QColor& color) {
  // Copies the palette and changes just one role, so the widget's other colours stay as they were.
  QPalette palette = widget.palette();
  palette.setColor(role, color);
  widget.setPalette(palette);
}

QWidget* MakePanel(QWidget* parent, const QRect& geometry) {
  auto* panel = new QWidget(parent);
  panel->setGeometry(geometry);
  // Without background filling, a panel would not hide the panels drawn beneath it.
  panel->setAutoFillBackground(true);
  return panel;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& geometry, const QFont& font,
                  const QColor& color = Qt::black) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(geometry);
  label->setFont(font);
  SetColor(*label, QPalette::WindowText, color);
  return label;
}

ui::TDBText* MakeDBText(QWidget* parent, const char* field, const QRect& geometry, const QFont& font,
                        const QColor& color = Qt::black, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* text = new ui::TDBText(parent);
  // Only the field name is set here; BindData gives the text its data source.
  text->SetDataField(field);
  text->setGeometry(geometry);
  text->setFont(font);
  text->setAlignment(alignment);
  SetColor(*text, QPalette::WindowText, color);
  return text;
}

ui::TRecordGrid* MakeGrid(QWidget* parent, int columns, int rows, const QColor& color, ui::TPanelField field) {
  // The grid gets its data source in BindData.
  auto* grid = new ui::TRecordGrid(parent);
  grid->SetColCount(columns);
  grid->SetRowCount(rows);
  grid->SetColor(color);
  grid->AddPanelField(std::move(field));
  return grid;
}

}  // namespace

TFrmMain::TFrmMain() {
  setWindowTitle("Zavroprogramma   ---   Quindel Soft   ---");
  setFont(Font(11));
  setCentralWidget(new QWidget(this));
  QWidget* client = centralWidget();

  // Created in drawing order: a later panel covers an earlier one.
  PnlCijfers = MakePanel(client, QRect(0, 65, 336, 273));
  PnlArtikelen = MakePanel(client, QRect(8, 65, 577, 529));
  PnlBoven = MakePanel(client, QRect(0, 0, 800, 65));
  PnlVerkopers = MakePanel(client, QRect(8, 65, 577, 529));
  PnlOrdersPerVerkoper = MakePanel(client, QRect(8, 65, 529, 447));
  PnlOrderlyn = MakePanel(client, QRect(585, 338, 401, 233));
  PnlZones = MakePanel(client, QRect(0, 65, 500, 500));
  PnlKnoppen = MakePanel(client, QRect(585, 65, 300, 273));

  BuildTopBar();
  BuildChoiceGrids();
  BuildTotals();
  BuildOrderLines();
  BuildButtons();
  BuildKeypad();

  QMenu* bestand = menuBar()->addMenu("&Bestand");
  Instellingen1 = bestand->addAction("&Instellingen");
  Historiek1 = bestand->addAction("&Historiek");
  Dagafsluiting1 = bestand->addAction("&Dagafsluiting");
  // Runs after every Build helper and the menu, because it connects the buttons, actions and grids
  // they create.
  ConnectHandlers();
  // The panels' bounding box, with the left margin of the choice panels on the right and below.
  QRect panels;
  // The panels' geometries reach x 985 (PnlOrderlyn) and y 593 (PnlArtikelen). With the 8 px
  // margin this gives 994 wide and 602 plus the menu bar high.
  for (QWidget* panel : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) panels |= panel->geometry();
  designExtent_ = QSize(panels.right() + 1 + PnlArtikelen->x(),
                        panels.bottom() + 1 + PnlArtikelen->x() + menuBar()->sizeHint().height());
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::ConnectHandlers() {
  connect(BtnVerkoper, &QPushButton::clicked, this, ui::Guarded([this](bool) { LeaveOrderClick(); }));
  connect(BtnNieuw, &QPushButton::clicked, this, ui::Guarded([this](bool) { BtnNieuwClick(); }));
  connect(BtnAfrekenen, &QPushButton::clicked, this, ui::Guarded([this](bool) { BtnAfrekenenClick(); }));
  connect(SpeedButton1, &QPushButton::clicked, this, ui::Guarded([this](bool) { SpeedButton1Click(); }));
  connect(BtnBestel, &QPushButton::clicked, this, ui::Guarded([this](bool) { BtnBestelClick(); }));
  connect(BtnVerplaats, &QPushButton::clicked, this, ui::Guarded([this](bool) { BtnVerplaatsClick(); }));
  connect(BtnSamenvoegen, &QPushButton::clicked, this, ui::Guarded([this](bool) { BtnSamenvoegenClick(); }));
  connect(BtnSplits, &QPushButton::clicked, this, ui::Guarded([this](bool) { BtnSplitsClick(); }));
  connect(BtnWijzigen, &QPushButton::clicked, this, ui::Guarded([this](bool) { BtnWijzigenClick(); }));
  connect(Instellingen1, &QAction::triggered, this, ui::Guarded([this](bool) { Instellingen1Click(); }));
  // Historiek opens directly, while the day closing is handed to the password form as a callback
  // and is parented to FormPAS.
  connect(Historiek1, &QAction::triggered, this, ui::Guarded([this](bool) { TFrmHistoriek::Execute(*dm_, this); }));
  connect(Dagafsluiting1, &QAction::triggered, this, ui::Guarded([this](bool) {
            TFormPAS::Execute(*dm_, this, [this] { TFrmDagafsluiting::Execute(*dm_, FormPAS); });
          }));
  // The grids run their tap handlers inside the error guard themselves.
  DBCtrlGrid1->OnClick = [this] { DBCtrlGrid1Click(); };
  DBCtrlGrid2->OnClick = [this] { DBCtrlGrid2Click(); };
  DBCtrlGrid3->OnClick = [this] { DBCtrlGrid3Click(); };
  DBCtrlGrid4->OnClick = [this] { DBCtrlGrid4Click(); };
  DBCtrlGrid5->OnClick = [this] { DBCtrlGrid5Click(); };
  DBCtrlGrid6->OnClick = [this] { DBCtrlGrid6Click(); };
}

void TFrmMain::BuildTopBar() {
  BtnVerkoper = style::MakeKey(PnlBoven, "  Obers     F4", QRect(4, 4, 189, 61));
  BtnVerkoper->setFont(Font(16, true));
  BtnNieuw = style::MakeKey(PnlBoven, "NIEUW  F6", QRect(194, 4, 191, 61));
  // BtnNieuw shares its place with the waiter, zone and table labels, so it starts hidden and the
  // labels show.
  BtnNieuw->hide();
  LblVerkopernaam = MakeLabel(PnlBoven, {}, QRect(200, 4, 230, 18), Font(13), kMaroon);
  LblZone = MakeLabel(PnlBoven, {}, QRect(200, 24, 230, 16), Font(11));
  LblTafel = MakeLabel(PnlBoven, {}, QRect(200, 40, 230, 18), Font(13), kMaroon);

  PnlDisplay = MakePanel(PnlBoven, QRect(440, 0, 321, 65));
  SetColor(*PnlDisplay, QPalette::Window, Qt::black);
  const QFont display = Font(19, true, "Liberation Mono");
  DisplayAantal = MakeDBText(PnlDisplay, "AANTAL", QRect(8, 8, 40, 24), display, kAqua);
  QFont article = display;
  article.setPixelSize(16);
  DisplayArtikel = MakeDBText(PnlDisplay, "ARTIKEL", QRect(48, 10, 270, 22), article, kAqua);
  DisplayLyntotaal = MakeDBText(PnlDisplay, "LYNTOTAAL", QRect(8, 40, 300, 24), display, kAqua);
}

void TFrmMain::BuildChoiceGrids() {
  DBCtrlGrid2 = MakeGrid(PnlArtikelen, 6, 1, kYellow, {"Naam", Font(11), Qt::black, Qt::AlignCenter});
  DBCtrlGrid2->setGeometry(1, 1, 496, 72);
  DBCtrlGrid1 = MakeGrid(PnlArtikelen, 6, 6, kCream, {"Nummer", Font(11), Qt::black, Qt::AlignCenter});
  DBCtrlGrid1->setGeometry(1, 72, 496, 456);
  DBCtrlGrid3 = MakeGrid(PnlArtikelen, 1, 6, kMediumGrey, {"Naam", Font(11), Qt::black, Qt::AlignCenter});
  DBCtrlGrid3->SetHorizontal(true);
  // Created after DBCtrlGrid1, this strip lies above its right edge, where the two overlap from x
  // 479 to 496.
  DBCtrlGrid3->setGeometry(479, 72, 89, 472);
  Panel2 = MakePanel(PnlArtikelen, QRect(497, 1, 79, 71));

  DBCtrlGrid4 = MakeGrid(PnlVerkopers, 1, 1, kTeal, {"Naam", Font(32, true), Qt::black, Qt::AlignCenter});
  DBCtrlGrid4->SetHorizontal(true);
  DBCtrlGrid4->SetSelectedColor(kCream);
  // Open orders use the window's button colour, so each table looks like a key.
  DBCtrlGrid5 = MakeGrid(PnlOrdersPerVerkoper, 4, 4, palette().color(QPalette::Button),
                         {"TAFEL", Font(11), Qt::black, Qt::AlignCenter});
  DBCtrlGrid5->setGeometry(PnlOrdersPerVerkoper->rect());
  DBCtrlGrid6 = MakeGrid(PnlZones, 2, 3, kLime, {"NAAM", Font(19, true), Qt::black, Qt::AlignCenter});
  DBCtrlGrid6->setGeometry(PnlZones->rect());
}

void TFrmMain::BuildTotals() {
  const QFont bold = Font(11, true);
  const char* captions[] = {"Prijs", "BTW", "Incl. btw"};
  const char* fields[] = {"TOTAAL", "BTW1", "TOTAALINCL"};
  ui::TDBText** values[] = {&TotaalText, &Btw1Text, &TotaalInclText};
  for (int i = 0; i < 3; ++i) {
    // The three captions and values stand side by side at x 2, 74 and 146, each 70 px wide.
    const int left = 2 + i * 72;
    MakeLabel(PnlOrderlyn, captions[i], QRect(left, 2, 70, 15), bold)->setAlignment(Qt::AlignCenter);
    *values[i] = MakeDBText(PnlOrderlyn, fields[i], QRect(left, 17, 70, 15), bold, Qt::black, Qt::AlignCenter);
  }
  Label2 = MakeLabel(PnlOrderlyn, {}, QRect(222, 2, 175, 15), Font(11), kMaroon);
  Label3 = MakeLabel(PnlOrderlyn, {}, QRect(222, 17, 175, 15), Font(11), kMaroon);
}

void TFrmMain::BuildOrderLines() {
  DBGrid1 = new ui::TDBGrid(PnlOrderlyn);
  DBGrid1->setGeometry(2, 34, 345, 197);
  for (const ui::TGridColumn& column : {ui::TGridColumn{"tafel", "TAFEL", 66}, ui::TGridColumn{"aantal", "AANTAL", 30},
                                        ui::TGridColumn{"artikel", "ARTIKEL", 84},
                                        ui::TGridColumn{"omschrijving", "Omschrijving", 76},
                                        ui::TGridColumn{"prijs", "PRIJS", 40}, ui::TGridColumn{"%", "LIJNKORTING", 25}})
    DBGrid1->AddColumn(column);
  PnlNavigatie = MakePanel(PnlOrderlyn, QRect(349, 34, 50, 197));
  QPushButton** buttons[] = {&BitBtn4, &BitBtn9, &BitBtn10, &BitBtn14};
  const char* captions[] = {"|<", "<", ">", ">|"};
  // Steps of 49 px put the four buttons at y 2, 51, 100 and 149; the last ends at 194, inside the
  // 197 px panel.
  for (int i = 0; i < 4; ++i) *buttons[i] = style::MakeKey(PnlNavigatie, captions[i], QRect(2, 2 + i * 49, 46, 45));
}

void TFrmMain::BuildButtons() {
  PnlKnoppen->setFont(Font(16, true));
  QPushButton* buttons[9];
  const char* captions[9] = {"Uit",   "Wijzig lijn", "Tafel +",         "Afrekenen", "Print",
                             "",      "Verplaats",   "Samen-\nvoegen", "Splits"};
  for (int i = 0; i < 9; ++i)
    buttons[i] = style::MakeKey(PnlKnoppen, captions[i], QRect(8 + (i % 3) * 96, 8 + (i / 3) * 88, 89, 73));
  BtnUit = buttons[0];
  BtnWijzigen = buttons[1];
  SpeedButton8 = buttons[2];
  BtnAfrekenen = buttons[3];
  SpeedButton1 = buttons[4];
  BtnBestel = buttons[5];
  BtnVerplaats = buttons[6];
  BtnSamenvoegen = buttons[7];
  BtnSplits = buttons[8];
  BtnUit->setFont(Font(32, true));
  SetColor(*BtnUit, QPalette::ButtonText, kRed);
}

void TFrmMain::BindData(TDm& dm) {
  dm_ = &dm;
  // The same printers are built again after the settings screen, in Instellingen1Click.
  SetTicketPrinter(std::make_unique<TInstalledTicketPrinters>(dm.ExecutablePath()));
  DBCtrlGrid1->SetDataSource(&dm.DsSub2);
  DBCtrlGrid2->SetDataSource(&dm.DsQSubgroep);
  DBCtrlGrid3->SetDataSource(&dm.DsHoofdgroep);
  DBCtrlGrid4->SetDataSource(&dm.DsVerkopers);
  DBCtrlGrid5->SetDataSource(&dm.DsOrdersPerZone);
  DBCtrlGrid6->SetDataSource(&dm.DsZone);
  for (ui::TDBText* text : {DisplayAantal, DisplayArtikel, DisplayLyntotaal}) text->SetDataSource(&dm.DsTOrderlyn);
  DBGrid1->SetDataSource(&dm.DsTOrderlyn);
  dud::TDUDTable& lines = dm.TOrderlyn;
  // The navigation lambdas hold a reference to the data module's table, so `dm` must outlive the
  // form.
  connect(BitBtn4, &QPushButton::clicked, this, ui::Guarded([&lines](bool) { lines.First(); }));
  connect(BitBtn9, &QPushButton::clicked, this, ui::Guarded([&lines](bool) { lines.Prior(); }));
  connect(BitBtn10, &QPushButton::clicked, this, ui::Guarded([&lines](bool) { lines.Next(); }));
  connect(BitBtn14, &QPushButton::clicked, this, ui::Guarded([&lines](bool) { lines.Last(); }));
  for (ui::TDBText* text : {TotaalText, Btw1Text, TotaalInclText}) text->SetDataSource(&dm.DsTOrders);
}

bool TFrmMain::event(QEvent* event) {
  // A deactivation while a modal dialog is open keeps laidOut_, so closing the dialog does not lay
  // the screen out again.
  if (event->type() == QEvent::WindowDeactivate && QApplication::activeModalWidget() == nullptr) laidOut_ = false;
  if (event->type() == QEvent::WindowActivate && !laidOut_) FormActivate();
  return QMainWindow::event(event);
}

void TFrmMain::showEvent(QShowEvent* event) {
  // The base handler runs first; the layout happens here when no activation event comes to trigger
  // it.
  QMainWindow::showEvent(event);
  if (!laidOut_) FormActivate();
}

void TFrmMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Only the top bar follows the window's width, and its height stays as built.
  PnlBoven->resize(centralWidget()->width(), PnlBoven->height());
}

// The settings may have named the machine's ticket printers.
void TFrmMain::Instellingen1Click() {
  TFormPAS::Execute(*dm_, this);
  SetTicketPrinter(std::make_unique<TInstalledTicketPrinters>(dm_->ExecutablePath()));
}

}  // namespace till
