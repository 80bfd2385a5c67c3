# Database export: builds the database {CAPTION} from the export data file of the suite.
# The suite fills the placeholders and runs this script through the generator; the result file
# gets "N" when the database was made, else "E" and the reason.
#
# Here the database is SQLite (Python's sqlite3). The data file's CREATE TABLE statements run
# as they stand (text columns are declared TEXT, so SQLite keeps their values as text) but for
# the key: a table of the suite may hold two live records with the same NUMERO, and a primary
# key would refuse the second, so the column is a plain INTEGER and every record gets in. The
# rows go in through parameterised inserts.
#
# The data file holds the whole company in plain text: it is removed as soon as it is read.
# The database is built beside the target under a name of its own, locked while this script
# runs; what a run that died left there (an unlocked such file and its journal) the next run
# removes.
#
# Data file form (lines end at CR LF only, so a lone LF stays inside its value): per table
# TB=name, CT= + three double quotes + the statement over several lines up to a line of three
# double quotes, NC=count:names, NR=count, per record one D<code>=<value> line per field and
# CR=. Codes: N whole number, F number, T empty text, B text. A B value that begins with three
# double quotes runs over several lines up to a line of three double quotes; it ends with the
# CR LF before that line, which is not part of the value, and inside it a line that begins
# with "\" has one "\" taken away (the writer adds one to lines that begin with "\" or are
# three double quotes).
import fcntl
import os
import re
import shutil
import sqlite3
import sys
import tempfile

TABLES = {NUMDBFS}
DATABASE = "{FICHMDB}"
DATA = "{FICHDAT}"
RESULT = "{ERROR}"
QUOTES = '"""'


def lines(path):
    with open(path, "rb") as f:
        content = f.read().decode("cp1252", errors="replace")
    os.remove(path)
    parts = content.split("\r\n")
    if parts and parts[-1] == "":
        parts.pop()
    return iter(parts)


def long_text(first, rest):
    value = [first]
    for line in rest:
        if line == QUOTES:
            return "\r\n".join(value)
        value.append(line[1:] if line.startswith("\\") else line)
    raise ValueError("a text value has no end")


def value(code, text, rest):
    if code == "N":
        return int(text) if text else 0
    if code == "F":
        return float(text) if text else 0.0
    if code == "T":
        return ""
    if code == "B" and text.startswith(QUOTES):
        return long_text(text[3:], rest)
    return text


def quote(name):
    return '"' + name.replace('"', '""') + '"'


def build(db):
    rest = lines(DATA)
    tables = 0
    insert = None
    row = []
    for line in rest:
        key, _, text = line.partition("=")
        if key == "TB":
            tables += 1
        elif key == "CT":
            statement = [text[3:]]
            for part in rest:
                if part == QUOTES:
                    break
                statement.append(part.replace(" INTEGER PRIMARY KEY", " INTEGER"))
            db.execute("\n".join(statement))
            table = statement[0].split()[2]
        elif key == "NC":
            names = text.partition(":")[2].split(",")
            insert = "INSERT INTO %s (%s) VALUES (%s)" % (
                quote(table), ",".join(quote(n) for n in names), ",".join("?" * len(names)))
        elif key == "CR":
            db.execute(insert, row)
            row = []
        elif key.startswith("D") and len(key) == 2:
            row.append(value(key[1], text, rest))
    if tables != TABLES:
        raise ValueError("%d tables of %d in the data file" % (tables, TABLES))


def sync(path):
    handle = os.open(path, os.O_RDONLY)
    try:
        os.fsync(handle)
    finally:
        os.close(handle)


def locked(handle, path, wait):
    """Whether the lock of the file open as handle is ours and path still names that file."""
    try:
        fcntl.flock(handle, fcntl.LOCK_EX | (0 if wait else fcntl.LOCK_NB))
        return os.path.samestat(os.fstat(handle), os.lstat(path))
    except OSError:
        return False


def remove(path):
    try:
        os.remove(path)
    except OSError:
        pass


def remove_dead(folder, base):
    """Removes the databases in building that runs which died left beside the target."""
    own = re.compile(re.escape(base) + r"\.[A-Za-z0-9_]{8}\.tmp(-journal)?$")
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not own.match(name):
            continue
        if name.endswith("-journal"):
            # A journal outlives its database only when its run died.
            if not os.path.lexists(path[: -len("-journal")]):
                remove(path)
            continue
        try:
            handle = os.open(path, os.O_RDONLY | os.O_NOFOLLOW)
        except OSError:
            continue
        try:
            if locked(handle, path, False):
                remove(path + "-journal")
                remove(path)
        finally:
            os.close(handle)


def main():
    # The database is built under a name of its own beside the target and put in its place
    # only when complete: a kill or a full disk leaves the old database as it was.
    folder = os.path.dirname(os.path.abspath(DATABASE))
    temporary = None
    handle = None
    try:
        remove_dead(folder, os.path.basename(DATABASE))
        while handle is None:
            handle, temporary = tempfile.mkstemp(
                prefix=os.path.basename(DATABASE) + ".", suffix=".tmp", dir=folder)
            # Another run may have taken it for a dead one's before the lock.
            if not locked(handle, temporary, True):
                os.close(handle)
                handle = None
        if os.path.exists(DATABASE):
            shutil.copymode(DATABASE, temporary)
        else:
            mask = os.umask(0)
            os.umask(mask)
            os.chmod(temporary, 0o666 & ~mask)
        db = sqlite3.connect(temporary)
        try:
            with db:
                build(db)
        finally:
            db.close()
        sync(temporary)
        os.replace(temporary, DATABASE)
        temporary = None
        sync(folder)
        outcome = "N"
    except Exception as error:  # the reason goes to the result file
        outcome = "E %s" % error
    finally:
        if temporary:
            for leftover in (temporary + "-journal", temporary):
                remove(leftover)
        if handle is not None:
            os.close(handle)
    with open(RESULT, "w", encoding="cp1252", errors="replace") as f:
        f.write(outcome)
    return 0 if outcome == "N" else 1


sys.exit(main())
