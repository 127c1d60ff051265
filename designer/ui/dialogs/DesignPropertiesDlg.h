#pragma once
// "Design Properties": the template's descriptive header (description, key,
// price code, size code, item tags, default item and the component flag).
// OK writes the texts as typed and marks the template modified when any
// value changed; Cancel writes nothing.
#include "designer/objects/TemplateHeaderEdit.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

class CDesignPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    CDesignPropertiesDlg(CDesignTemplate& design, QWidget* parent = nullptr);
    void accept() override;

private:
    CDesignTemplate& m_design;
    QLineEdit* m_texts[6];
    QCheckBox* m_component;
};

// Shows the dialog on the template; true after OK.
bool RunPropertiesDialog(QWidget* parent, CDesignTemplate& design);
