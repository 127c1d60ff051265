#pragma once
// CInPlaceEdit: edits a text, multi-line text, integer or decimal cell. Line
// breaks show as the pilcrow "¶"; in multi-line mode Shift+Enter (or the
// keypad's Enter) inserts one. Integer mode takes only digits and signs,
// decimal mode also "." and ","; any other printable character beeps. Copy,
// cut and paste keep line breaks: CR LF on the clipboard, "¶" in the editor.
// The editor widens as the text grows, up to the grid's right edge.
#include "controls/grid/InPlaceEditBase.h"

enum InPlaceNumericMode : int {
    INPLACE_TEXT = 0,
    INPLACE_INTEGER = 1,
    INPLACE_DECIMAL = 2,
};

class CInPlaceEdit : public CInPlaceEditBase {
    Q_OBJECT

public:
    // text: the cell's text with carriage returns.
    CInPlaceEdit(QAbstractScrollArea* grid, const QRect& cell, Qt::Alignment alignment, int row, int column,
                 const QString& text, int numericMode, bool multiLine);

    // The clipboard commands of the editor.
    void Copy();
    void Cut();
    void Paste();

protected:
    QString StartingText() const override { return m_startText; }
    QString ResultText() const override;
    bool AcceptsCharacter(QChar c) const override;
    void AfterCharacter() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_startText; // with pilcrows
    int m_numericMode;
    bool m_multiLine;
};
