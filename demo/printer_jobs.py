#!/usr/bin/python3
"""Keeps each job of the demo lab's printer as a file of its own.

  printer_jobs.py FIFO FOLDER

The printer queue prints into FIFO (a named pipe in place of its output
file): the print server opens it for each job and closes it when the job
ends. Each job's bytes become FOLDER/job-NNNN.pdf, numbered on from the
files there, written under a temporary name and renamed whole. It prints
"READY" once it waits for the first job, and ends when stopped.
"""
import os
import re
import sys


def next_number(folder):
    numbers = [int(m.group(1)) for m in (re.match(r"job-(\d+)\.pdf$", name) for name in os.listdir(folder)) if m]
    return max(numbers, default=0) + 1


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: printer_jobs.py FIFO FOLDER")
    fifo, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    print("READY", flush=True)
    while True:
        with open(fifo, "rb") as job:  # waits for the next job to open it
            data = job.read()  # until the job closes it
        if not data:
            continue
        path = os.path.join(folder, "job-%04d.pdf" % next_number(folder))
        with open(path + ".tmp", "wb") as out:
            out.write(data)
            out.flush()
            os.fsync(out.fileno())
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    sys.exit(main())
