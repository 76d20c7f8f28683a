#pragma once
// The bytes of a PDF QPdfWriter draws in memory: a write-only device that appends each write to
// bytes given room at once. QPdfWriter writes a PDF a few bytes at a time; a QBuffer resizes its
// array and asks its position for each write, and the array it grows is copied and its memory
// touched anew as it goes.
#include <QIODevice>

#include <cstddef>
#include <string>

class HostPdfDrawnBytes : public QIODevice {
public:
    // Opened for writing, with room for `room` bytes.
    explicit HostPdfDrawnBytes(std::size_t room);

    const char* Data() const { return mBytes.data(); }
    std::size_t Size() const { return mBytes.size(); }
    // Written at its end only.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    std::string mBytes;
};
