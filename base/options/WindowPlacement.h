#pragma once
// The main window's saved placement, kept in the profile's section "Window
// State" as "MainPlacement": eleven little-endian 32-bit values (44 bytes):
// length, flags, show command, minimised x and y, maximised x and y, normal
// left, top, right and bottom. Valid when its length is not 0.
#include <QByteArray>

#include <cstdint>

struct WindowPlacement {
    static constexpr int kBytes = 44;
    // Show commands the shell reads.
    static constexpr std::int32_t kShowNormal = 1;
    static constexpr std::int32_t kShowMinimized = 2;
    static constexpr std::int32_t kShowMaximized = 3;

    std::int32_t length = 0;
    std::int32_t flags = 0;
    std::int32_t showCommand = 0;
    std::int32_t minX = 0, minY = 0;
    std::int32_t maxX = 0, maxY = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;

    bool IsValid() const { return length != 0; }
    QByteArray ToBytes() const;
    // A record of another size than 44 bytes gives an invalid placement.
    static WindowPlacement FromBytes(const QByteArray& bytes);
};

// The process-wide saved placement (main thread).
WindowPlacement& SavedPlacement();

// Reads "MainPlacement"; another size than 44 bytes clears it.
void LoadWindowState();
void SaveWindowState();
