#!/usr/bin/python3
"""Writes the demo lab's day into a folder: the portraits (one JPEG card per
subject, 1200 x 1800 at 300 dpi, made with ImageMagick: a head and shoulders
on the subject's colour, the name and key kept clear of the crops the
templates' holes make), lab.sql (the job,
its classes, subjects with their names, images matched to them, and the
offer and products the orders name, and a few pre-ordered pages in the
job's production queue) and orders.xml (the portal's order list
of the day: most orders placed this morning, one in ten yesterday and one
in ten four days ago, so that each of the order views shows some).

  make_lab.py FOLDER [--scale N]

--scale N makes a lab N times as large (N x 40 subjects in N x 2 classes,
N x 30 orders of the same kinds), for timing a larger day; N is 1 to 24.
"""
import concurrent.futures
import datetime
import os
import subprocess
import sys
from xml.sax.saxutils import quoteattr, escape

JOB_KEY = "SPRING26"
JOB_NAME = "Spring School 2026"
CLASSES = [("CL3A", "Class 3A"), ("CL4B", "Class 4B")]
SCALE = 1  # set by --scale
FIRST = ["Amélie", "Seán", "Zoë", "Jean-Luc", "Chloé", "Björn", "Niamh", "José", "Anaïs", "Łukasz",
         "Mary-Kate", "Ólafur", "Renée", "François", "Siobhán", "Dağhan", "Inès", "Jürgen", "Noémie", "Aoife",
         "Eoin", "Hélène", "Søren", "Maëlle", "Ciarán", "Léa", "Tomás", "Ånne", "Éabha", "Matthias",
         "Anne-Sophie", "Rónán", "Göran", "Mía", "Zuzana", "Dáithí", "Élodie", "Karl-Heinz", "Oisín", "Sólveig"]
LAST = ["O'Brien", "Müller", "D'Angelo", "Smith-Jones", "Núñez", "Østergaard", "McAllister", "de la Cruz",
        "Łęcka", "Van der Berg", "O'Sullivan", "Gómez-Ruiz", "Håkansson", "Dubois", "N'Diaye", "Kowalczyk",
        "Ó Ceallaigh", "Lefèvre", "Schäfer", "Mac Giolla", "Brontë", "Fitzgerald-Hay", "Şahin", "Petőfi",
        "Ní Bhriain", "Dvořák", "Andrés", "Le Guen", "Ñúñez-Ortiz", "Björk", "D'Arcy", "Strauß", "Rossi-Bianchi",
        "Ó Murchú", "Castaño", "Jørgensen", "De'Ath", "Zieliński", "Moreau-Lévy", "Ferreira"]
COLOURS = ["#c0392b", "#2980b9", "#27ae60", "#8e44ad", "#d35400", "#16a085", "#2c3e50", "#f39c12"]
FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"

# Key, code, description, type (1 portrait package, 2 composite, 4 image, 5 retouching), template.
PRODUCTS = [
    ("P57", "5x7", "One 5 x 7 in portrait", 1, "Portrait5x7"),
    ("W4", "WAL4", "Sheet of 4 wallets", 1, "Wallets4"),
    ("CMP", "COMP", "Class composite", 2, ""),
    ("DIG", "DIGITAL", "Digital portrait", 4, ""),
    ("RET", "RETOUCH", "Retouching", 5, ""),
]


def classes():
    """Two classes of 20 subjects per 40; beyond the first two, numbered."""
    return CLASSES + [("CLX%02d" % number, "Class X%02d" % number) for number in range(3, 2 * SCALE + 1)]


def subjects():
    """40 subjects per scale step; names repeat in new pairs beyond the first 40."""
    folders = classes()
    for index in range(40 * SCALE):
        key = "S%03d" % (index + 1)
        yield index, key, FIRST[index % 40], LAST[(index + index // 40) % 40], folders[index // 20][0]


def sql_text(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "''") + "'"


def make_portrait(folder, index, key, first, last):
    path = os.path.join(folder, key + ".jpg")
    if os.path.exists(path):
        return
    font = ["-font", FONT] if os.path.exists(FONT) else []
    subprocess.run(["convert", "-size", "1200x1800", "xc:" + COLOURS[index % len(COLOURS)],
                    "-fill", "#f5f0e6", "-draw", "circle 600,620 600,330", "-draw", "rectangle 270,900 930,1180",
                    *font, "-fill", "white", "-gravity", "south", "-pointsize", "90",
                    "-annotate", "+0+390", first + "\n" + last, "-pointsize", "60", "-annotate", "+0+300", key,
                    "-units", "PixelsPerInch", "-density", "300", "-quality", "90", path + ".tmp.jpg"],
                   check=True)
    os.replace(path + ".tmp.jpg", path)


def make_portraits(folder):
    """One convert per portrait, as many at once as the process may use cores."""
    os.makedirs(folder, exist_ok=True)
    workers = max(1, len(os.sched_getaffinity(0)))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        for done in [pool.submit(make_portrait, folder, index, key, first, last)
                     for index, key, first, last, _ in subjects()]:
            done.result()


def lab_sql(portraits):
    lines = ["SET NAMES utf8mb4;",
             "ALTER TABLE SubjectDetails ADD Firstname VARCHAR(64) NULL, ADD Lastname VARCHAR(64) NULL;",
             "START TRANSACTION;",
             "INSERT INTO Offers (OfferID,OfferKey,Code,Description,Currency) VALUES "
             "(1,'SPRING','SPRING','Spring school offer','EUR');",
             "INSERT INTO Jobs (JobID,JobKey,Name,OfferID) VALUES (1,%s,%s,1);" % (sql_text(JOB_KEY), sql_text(JOB_NAME)),
             "INSERT INTO Products (ProductKey,Code,Description,Type,TemplateKey) VALUES " +
             ",".join("(%s,%s,%s,%d,%s)" % (sql_text(k), sql_text(c), sql_text(d), t, "NULL" if not tpl else sql_text(tpl))
                      for k, c, d, t, tpl in PRODUCTS) + ";",
             "INSERT INTO Packages (PackageID,OfferID,PackageKey,Code,Name) VALUES "
             "(1,1,'PKA','A','Package A'),(2,1,'PKB','B','Package B'),(3,1,'PKD','D','Digital');",
             "INSERT INTO Fields (FieldSet,Sequence,Name,Type,Special) VALUES (3,1,'Firstname',0,2),(3,2,'Lastname',0,3);"]
    for number, (key, name) in enumerate(classes(), start=1):
        lines.append("INSERT INTO Folders (FolderID,JobID,FolderKey,Name) VALUES (%d,1,%s,%s);"
                     % (number, sql_text(key), sql_text(name)))
        # The class composite: the class's subjects on the composite templates.
        lines.append("INSERT INTO CompositePages (CompositePageID,CompositePageKey,JobID,Description) VALUES "
                     "(%d,%s,1,%s);" % (number, sql_text(key), sql_text(name + " composite")))
        lines.append("INSERT INTO CompositePageObjects (CompositePageID,FolderID) VALUES (%d,%d);" % (number, number))
        lines.append("INSERT INTO CompositePageVersions (CompositePageID,VersionKey,PageLayout,BlockLayout,BoardLayout) "
                     "VALUES (%d,'','ClassPage','ClassBlock','ClassBoard');" % number)
    for index, key, first, last, folder in subjects():
        subject_id = index + 1
        folder_id = 1 + index // 20
        lines.append("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey,CreatedAt,CreatedBy) VALUES "
                     "(%d,1,%d,%s,UTC_TIMESTAMP(),'demo');" % (subject_id, folder_id, sql_text(key)))
        lines.append("INSERT INTO SubjectDetails (SubjectID,Firstname,Lastname) VALUES (%d,%s,%s);"
                     % (subject_id, sql_text(first), sql_text(last)))
        lines.append("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,CreatedAt,CreatedBy,Path,Filename,Name,"
                     "FolderID) VALUES (%d,1,%s,-1,%d,UTC_TIMESTAMP(),'demo',%s,%s,%s,%d);"
                     % (subject_id, sql_text("I" + key), subject_id, sql_text(portraits + "/"), sql_text(key + ".jpg"),
                        sql_text(key), folder_id))
        lines.append("INSERT INTO ImageMatches (ImageID,IsPrimary,SubjectID) VALUES (%d,1,%d);" % (subject_id, subject_id))
    # The job's production queue, as the day finds it: the pre-ordered 5 x 7
    # portraits of the first eight subjects, two printed already, one held.
    for page in range(1, 9):
        lines.append("INSERT INTO PackPages (PackPageID,JobID,Layout,IsHeld) VALUES (%d,1,'Portrait5x7',%d);"
                     % (page, 1 if page == 5 else 0))
        lines.append("INSERT INTO PageOwners (PackPageID,SubjectID) VALUES (%d,%d);" % (page, page))
        lines.append("INSERT INTO PackPageSubjects (PackPageID,IsDefault,SubjectID,ImageID) VALUES (%d,1,%d,%d);"
                     % (page, page, page))
        lines.append("INSERT INTO PrinterPages (PackPageID,CopiesRequired,Status) VALUES (%d,%d,%d);"
                     % (page, 1 + page % 2, -1 if page <= 2 else 1))
    lines.append("COMMIT;")
    return "\n".join(lines) + "\n"


def item(order, number, subject, package, components, identify=None):
    parts = ['      <Item key="%s-%d" shoot-subject=%s offer="SPRING" package="%s" copies="1">'
             % (order, number, quoteattr(subject), package)]
    if identify:  # what the parent typed in for a subject the job lacks
        parts.append("        <Identify><Subject><Lastname>%s</Lastname><Firstname>%s</Firstname></Subject>"
                     "</Identify>" % (escape(identify[1]), escape(identify[0])))
    parts.append("        <Components>")
    templates = {key: template for key, _, _, _, template in PRODUCTS}
    for product, copies, digital in components:
        extra = ' digital-dpi="300"' if digital else ""
        if templates[product]:
            extra += ' template-code="%s"' % templates[product]
        images = "" if identify else '<Images><Image sequence="1" image="I%s"/></Images>' % subject
        parts.append('          <Component product="%s" copies="%d"%s>%s</Component>' % (product, copies, extra, images))
    parts += ["        </Components>", "      </Item>"]
    return parts


def order_day(n):
    """The day the n-th order of 30 was placed, counted back from today."""
    return datetime.date.today() - datetime.timedelta(days={8: 1, 9: 4}.get(n % 10, 0))


def orders_xml():
    people = list(subjects())
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<YXOOrders>", "  <Orders>"]
    customers = []
    # Each 30 orders are for the next 40 subjects: the same kinds of order
    # in the same places, n counting within its 30.
    for number in range(30 * SCALE):
        n, first_person = number % 30, 40 * (number // 30)
        index, key, first, last, _ = people[first_person + n]
        order = "SP-%04d" % (number + 1)
        customer = "C%03d" % (number + 1)
        customers.append((customer, first, last, "parent%d@example.com" % (number + 1)))
        out.append('    <Order job="%s" key="%s" customer="%s" date="%sT%02d:%02d:00" language="en">'
                   % (JOB_KEY, order, customer, order_day(n).isoformat(), 8 + n // 6, (n * 7) % 60))
        out.append('      <Payment paid="1" pmt-method="card" pmt-currency="EUR"/>')
        if n == 0:  # a digital product only
            out += item(order, 1, key, "PKD", [("DIG", 1, True)])
        elif n == 1:  # held for retouching
            out += item(order, 1, key, "PKA", [("P57", 1, False), ("RET", 1, False)])
        elif n == 2:  # a subject key the job lacks: to identify
            out += item(order, 1, "S999", "PKA", [("P57", 1, False)], identify=("Maëlys", "O'Connell-Ní Dhuibhir"))
        else:
            components = [("P57", 1 + n % 2, False), ("W4", 1, False)]
            if n % 5 == 3:  # with the class composite
                components.append(("CMP", 1, False))
            out += item(order, 1, key, "PKA", components)
            if n % 4 == 0:  # a second item: a sibling's portrait
                sibling = people[first_person + 30 + (n // 4) % 10][1]
                out += item(order, 2, sibling, "PKB", [("P57", 1, False)])
        out.append("    </Order>")
    out += ["  </Orders>", "  <Customers>"]
    for key, first, last, email in customers:
        out.append('    <Customer key="%s" username="%s"><Lastname>%s</Lastname><Firstname>%s</Firstname>'
                   "<Email>%s</Email></Customer>" % (key, key.lower(), escape(last), escape(first), email))
    out += ["  </Customers>", "</YXOOrders>"]
    return "\n".join(out) + "\n"


def main():
    global SCALE
    arguments = sys.argv[1:]
    if len(arguments) == 3 and arguments[1] == "--scale" and arguments[2].isdigit() and 1 <= int(arguments[2]) <= 24:
        SCALE = int(arguments[2])  # 25 would give the unknown subject's key S999 a subject
    elif len(arguments) != 1:
        sys.exit("usage: make_lab.py FOLDER [--scale N]")
    folder = os.path.abspath(arguments[0])
    portraits = os.path.join(folder, "portraits")
    make_portraits(portraits)
    with open(os.path.join(folder, "lab.sql"), "w", encoding="utf-8") as file:
        file.write(lab_sql(portraits))
    with open(os.path.join(folder, "orders.xml"), "w", encoding="utf-8") as file:
        file.write(orders_xml())
    return 0


if __name__ == "__main__":
    sys.exit(main())
