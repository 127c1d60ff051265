#pragma once
// The numbers the files of an output folder carry, as numbered names give
// them ("<prefix><number>…": any page's, any copy's or piece's, a passing
// file's too), and those a run has given. A page takes a number that no file
// of the folder carries and the run has not given, so that no number is on
// two pages, whatever their copies and pieces: "7(1).jpg" is never written
// beside another page's "7(2).jpg". The folder is read once, at the first
// question, and again after Forget (another workstation took a number
// meanwhile).
#include <QString>

#include <set>

class FileNumbers {
public:
    // Whether number is free in folder for names that begin with prefix.
    bool Free(const QString& folder, const QString& prefix, qint64 number);
    // The run gives the number to a page.
    void Use(qint64 number) { m_used.insert(number); }
    // The next question reads the folder again.
    void Forget() { m_read = false; }

private:
    void Read(const QString& folder, const QString& prefix);

    QString m_folder;
    QString m_prefix;
    bool m_read = false;
    std::set<qint64> m_carried;
    std::set<qint64> m_used;
};
