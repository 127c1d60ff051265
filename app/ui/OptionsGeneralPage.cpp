#include "app/ui/OptionsGeneralPage.h"

#include "base/options/Options.h"
#include "templates/ui/DialogHooks.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kHundredths = 100.0;

// Half up, as the page rounds.
double RoundHalfUp(double value, double scale) {
    return std::floor(value * scale + 0.5) / scale;
}

} // namespace

COptionsGeneralPpg::COptionsGeneralPpg(SheetOptions& values, QWidget* parent) : QWidget(parent), m_values(values) {
    setWindowTitle(tr("General"));
    auto* layout = new QVBoxLayout(this);

    auto* units = new QGroupBox(tr("Units"), this);
    auto* unitsLayout = new QHBoxLayout(units);
    m_imperial = new QRadioButton(tr("&Imperial (inch)"), units);
    m_metric = new QRadioButton(tr("&Metric (mm)"), units);
    unitsLayout->addWidget(m_imperial);
    unitsLayout->addWidget(m_metric);
    auto* unitGroup = new QButtonGroup(this);
    unitGroup->addButton(m_imperial);
    unitGroup->addButton(m_metric);
    layout->addWidget(units);

    auto* size = new QGroupBox(tr("View size"), this);
    auto* sizeLayout = new QGridLayout(size);
    sizeLayout->addWidget(new QLabel(tr("Size when viewing pages is"), size), 0, 0, 1, 4);
    auto* widthLabel = new QLabel(tr("&width"), size);
    m_width = new QLineEdit(size);
    widthLabel->setBuddy(m_width);
    // The width follows the height; it is shown, not edited.
    widthLabel->setEnabled(false);
    m_width->setEnabled(false);
    auto* heightLabel = new QLabel(tr("&height"), size);
    m_height = new QLineEdit(size);
    heightLabel->setBuddy(m_height);
    sizeLayout->addWidget(widthLabel, 1, 0);
    sizeLayout->addWidget(m_width, 1, 1);
    sizeLayout->addWidget(heightLabel, 1, 2);
    sizeLayout->addWidget(m_height, 1, 3);
    layout->addWidget(size);

    auto* editing = new QGroupBox(tr("Image &editing application (EXE filename)"), this);
    auto* editingLayout = new QHBoxLayout(editing);
    m_editor = new QLineEdit(m_values.EditImageEXE, editing);
    auto* browse = new QPushButton(tr("..."), editing);
    editingLayout->addWidget(m_editor, 1);
    editingLayout->addWidget(browse);
    layout->addWidget(editing);
    layout->addStretch(1);

    (m_values.UseMetricUnits ? m_metric : m_imperial)->setChecked(true);
    m_showsMetric = m_values.UseMetricUnits;
    ShowSizes(m_values.ViewSizeWidth, m_values.ViewSizeHeight);

    connect(m_metric, &QRadioButton::clicked, this, [this] { OnUnitChosen(true); });
    connect(m_imperial, &QRadioButton::clicked, this, [this] { OnUnitChosen(false); });
    connect(browse, &QPushButton::clicked, this, &COptionsGeneralPpg::Browse);
}

void COptionsGeneralPpg::ShowSizes(double width, double height) {
    for (const auto& entry : {std::make_pair(m_width, width), std::make_pair(m_height, height)}) {
        entry.first->setText(
                m_showsMetric ? QString::number(static_cast<int>(std::floor(entry.second * kMillimetresPerInch + 0.5)))
                              : QString::asprintf("%.1f", entry.second));
    }
}

double COptionsGeneralPpg::ReadSize(const QLineEdit* field) const {
    const double value = field->text().trimmed().toDouble(); // 0 when it is no number
    return m_showsMetric ? RoundHalfUp(value / kMillimetresPerInch, kHundredths) : value;
}

void COptionsGeneralPpg::OnUnitChosen(bool metric) {
    const double width = ReadSize(m_width);
    const double height = ReadSize(m_height);
    m_showsMetric = metric;
    ShowSizes(width, height);
}

void COptionsGeneralPpg::Browse() {
    FileChoice choice;
    choice.parent = this;
    choice.title = tr("Image Editing Application");
    choice.folder = m_editor->text();
    choice.filters = QStringList{tr("Application Files (*)")};
    const QString chosen = ChooseFile(choice);
    if (!chosen.isEmpty())
        m_editor->setText(chosen);
}

bool COptionsGeneralPpg::Apply() {
    const double width = ReadSize(m_width);
    const double height = ReadSize(m_height);
    for (const auto& entry : {std::make_pair(m_width, width), std::make_pair(m_height, height)}) {
        if (entry.second <= 0) {
            QApplication::beep();
            entry.first->setFocus();
            return false;
        }
    }
    m_values.UseMetricUnits = m_metric->isChecked();
    m_values.ViewSizeWidth = width;
    m_values.ViewSizeHeight = height;
    m_values.EditImageEXE = m_editor->text();
    return true;
}
