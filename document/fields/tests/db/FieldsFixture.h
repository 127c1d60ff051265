#pragma once
// A small seeded job for the field sources on the real server:
// - folders "Hill School" (300, "School": "Hill School District") and its
//   child "3B" (301, key F3B, "Teacher": "Ms Folder", made 2024-03-05 02:30
//   UTC);
// - subjects Anna Miller (500, key S100, home 3B, made 2024-03-05 02:30
//   UTC by ann@desk), Tom Miller (501, home 3B, his own "Teacher": "Mr
//   Own") and 502 (no home, linked to 3B);
// - families "Miller (Anna, Tom)" (600, home 3B, members 500 and 501) and
//   "Other" (601, no home, member 502);
// - nine images of type -1, numbered 1 to 9 ("IMG_0001.JPG" ...; 701 to
//   709), image 705 with intensity +5, and the group page G1 "Class 3B";
// - the customer C900 (Tina Holder), an offer with packages P10 "Classic",
//   P11 "Alpha", P12 "Beta", P13 "Gamma" and products A and B, the ticket
//   T700, the background 80 (BG80, code "Sky");
// - order O1 (id 1; source 2, cost 10 + 2.5, dated 2024-03-05, an address
//   and notes of two lines) with items I1 (11, subject 500, P10 for G1, two
//   copies, components A, B, A sharing image 701; image 702 with background
//   80 in one), I2 (12, family 600, image 703 and background 80 without an
//   image), I3 (13, ticket 700), I4 (14,
//   nothing, a contact without identify data), I5 (15, folder 301) and I6
//   (16, the job); order O2 (id 2) without items, discount 3; order O3 (id
//   3) with items Alpha x1, Beta x2, Gamma x3; orders 10 to 16 without items
//   of sources 0 to 6.
#include "document/images/resources/tests/db/ResourceFixture.h"

#include <QByteArray>

class FieldsFixture : public ResourceFixture {
protected:
    explicit FieldsFixture(const QString& prefix = QStringLiteral("fields")) : ResourceFixture(prefix) {}

    void SetUp() override;

    // Runs the statement with "{J}" replaced by the fixture job's id.
    void Exec(const QByteArray& statement);
    // Statements the fixture's connection has run so far (prepared or not).
    int Selects() { return SessionCounter("Com_select"); }
};
