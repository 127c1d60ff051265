#pragma once
// CColourPicker: a push button that shows a colour (a COLORREF, 0x00BBGGRR)
// and lets the operator choose another from its popup: a palette of common
// colours, "Automatic" (pmvImage::kAutomaticColour, drawn black by whoever
// uses it)
// and "More colours ..." (the colour dialog, behind a replaceable hook).
// After a choice that changes the colour, notify carries NM_CHANGED.
#include "controls/ControlNotify.h"
#include "imaging/design/BarcodesFills.h"

#include <QAbstractButton>

#include <cstdint>
#include <functional>
#include <optional>

class QMenu;

class CColourPicker : public QAbstractButton {
    Q_OBJECT

public:
    // Asks for a colour starting from the given one; none when cancelled.
    using MoreColoursHook = std::function<std::optional<std::uint32_t>(QWidget* parent, std::uint32_t start)>;

    explicit CColourPicker(QWidget* parent = nullptr);

    void SetDlgCtrlID(int id) { m_id = id; }
    int GetDlgCtrlID() const { return m_id; }

    std::uint32_t GetColour() const { return m_colour; }
    // Shows the colour; no notification.
    void SetColour(std::uint32_t colour);
    // Shows no colour (the button face), as for a selection of several; the
    // colour kept stays as it was.
    void SetNoColour();
    bool HasColour() const { return m_shown; }

    // The popup of a click; the caller owns it (tests trigger its actions).
    QMenu* BuildPopup();
    // The same as the operator choosing the colour in the popup.
    void Choose(std::uint32_t colour);

    // Replaces the colour dialog behind "More colours ..." (null restores it).
    static void SetMoreColoursHook(MoreColoursHook hook);

    QSize sizeHint() const override;

signals:
    void notify(const NMHDR& record);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowPopup();
    void ChooseMore();

    int m_id = 0;
    std::uint32_t m_colour = 0;
    bool m_shown = true;
};
