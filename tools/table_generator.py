"""What the table generators share: the reading of their data files and
their command line.

    data_lines(path)  -> (line number, text) of each line of a data file
                         that holds more than a comment ("# ..." to the end
                         of the line), the text stripped
    write_or_check(argv, name, make_outputs, errors, ...)
                      -> the exit status of a generator's command line:
                         write the files, or with --check compare them
"""

import os
import sys

import generated_header

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def data_lines(path):
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if line:
                yield number, line


def _body(text):
    return generated_header.without_header(text)


def write_or_check(argv, name, make_outputs, errors, usage=None, whole=False):
    """make_outputs() gives the [(path, text)] of the generated files, or
    raises one of the exception classes of errors, a {class: exit status}
    map. Without arguments the files are written; with --check each is
    compared with the file on disk: all but the banner, or the whole text
    when whole (where the versions the banner names must match too).
    Answers the exit status: 0 written or equal, 1 differs or
    another argument (usage then goes to stderr when given), else the
    status the error maps to."""
    args = argv[1:]
    check = "--check" in args
    if usage is not None and args and args != ["--check"]:
        sys.stderr.write(usage)
        return 1
    try:
        outputs = make_outputs()
    except tuple(errors) as e:
        print("%s: %s" % (name, e), file=sys.stderr)
        return next(status for kind, status in errors.items() if isinstance(e, kind))
    if check:
        same = True
        for path, text in outputs:
            try:
                with open(path, encoding="utf-8") as f:
                    old = f.read()
            except OSError as e:
                print("%s: %s" % (name, e), file=sys.stderr)
                same = False
                continue
            if (old if whole else _body(old)) != (text if whole else _body(text)):
                print("%s: %s differs from what the data gives"
                      % (name, os.path.relpath(path, ROOT)), file=sys.stderr)
                same = False
        return 0 if same else 1
    for path, text in outputs:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return 0
