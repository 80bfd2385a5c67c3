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
# The database is built in a folder of the person's own (mode 0700, made beside the target so
# that the finished file goes in place by a rename), locked while this script runs; what a run
# that died left there (such an unlocked folder of this person's) the next run removes. The
# target's folder may be shared with others who can plant names in it: everything there goes
# through descriptors, never a name looked up again, and nothing in it is opened without
# O_NOFOLLOW | O_NONBLOCK, so a link or a pipe planted at a name leads nothing out or stops it.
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
import sqlite3
import stat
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


SHARED = os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC
FOLDER = os.O_RDONLY | os.O_DIRECTORY | SHARED
NAME = "database"


def locked(handle, folder, name, wait):
    """Whether the lock of the folder open as handle is ours and name in folder still is it."""
    try:
        fcntl.flock(handle, fcntl.LOCK_EX | (0 if wait else fcntl.LOCK_NB))
        return os.path.samestat(os.fstat(handle), os.stat(name, dir_fd=folder,
                                                          follow_symlinks=False))
    except OSError:
        return False


def remove(name, folder):
    try:
        os.unlink(name, dir_fd=folder)
    except OSError:
        pass


def empty_and_remove(folder, handle, name):
    """Removes the private folder open as handle, named name in folder, with what it holds."""
    for entry in os.listdir(handle):
        remove(entry, handle)
    try:
        if os.path.samestat(os.fstat(handle), os.stat(name, dir_fd=folder,
                                                        follow_symlinks=False)):
            os.rmdir(name, dir_fd=folder)
    except OSError:
        pass


def own_folder(handle):
    """Whether the folder open as handle is this person's and no one else's."""
    st = os.fstat(handle)
    return stat.S_ISDIR(st.st_mode) and st.st_uid == os.geteuid() and not st.st_mode & 0o077


def remove_dead(folder, base):
    """Removes the folders in building that this person's runs which died left."""
    own = re.compile(re.escape(base) + r"\.[A-Za-z0-9_]{8}\.tmp$")
    for name in sorted(os.listdir(folder)):
        if not own.match(name):
            continue
        try:
            handle = os.open(name, FOLDER, dir_fd=folder)
        except OSError:  # not a folder, or a link: not this script's
            continue
        try:
            if own_folder(handle) and locked(handle, folder, name, False):
                empty_and_remove(folder, handle, name)
        finally:
            os.close(handle)


def kept_mode(folder, base):
    """The new database's mode: a replaced file's when the person owns it, else a new file's;
    never more than the umask allows, never set-user, set-group or sticky."""
    mask = os.umask(0)
    os.umask(mask)
    try:
        st = os.stat(base, dir_fd=folder, follow_symlinks=False)
        if stat.S_ISREG(st.st_mode) and st.st_uid == os.geteuid():
            return st.st_mode & 0o777 & ~mask
    except OSError:
        pass
    return 0o666 & ~mask


def main():
    # The database is built in a folder of the person's own beside the target and put in its
    # place only when complete: a kill or a full disk leaves the old database as it was.
    base = os.path.basename(DATABASE)
    folder = None
    private = None
    name = None
    try:
        folder = os.open(os.path.dirname(os.path.abspath(DATABASE)), os.O_RDONLY | os.O_DIRECTORY)
        remove_dead(folder, base)
        # Someone who may write the folder could take every new one away: the attempts are
        # counted, and the export fails rather than spinning for ever.
        for _ in range(100):
            name = os.path.basename(tempfile.mkdtemp(
                prefix=base + ".", suffix=".tmp", dir="/proc/self/fd/%d" % folder))
            try:
                private = os.open(name, FOLDER, dir_fd=folder)
            except OSError:
                continue
            # Another run may have taken it for a dead one's before the lock.
            if own_folder(private) and locked(private, folder, name, True):
                break
            os.close(private)
            private = None
        else:
            raise OSError("no folder of its own could be made beside the database")
        # Built in memory and written through a descriptor: SQLite opens its files, and the
        # journal beside them, by a path it resolves again, and the private folder's name in
        # the shared folder may be swapped meanwhile.
        db = sqlite3.connect(":memory:")
        try:
            with db:
                build(db)
            empty = db.execute("PRAGMA page_count").fetchone()[0] == 0
            content = memoryview(b"" if empty else db.serialize())
        finally:
            db.close()
        database = os.open(NAME, os.O_WRONLY | os.O_CREAT | os.O_EXCL | SHARED, 0o600,
                           dir_fd=private)
        try:
            while content:
                content = content[os.write(database, content):]
            os.fchmod(database, kept_mode(folder, base))
            os.fsync(database)
        finally:
            os.close(database)
        os.replace(NAME, base, src_dir_fd=private, dst_dir_fd=folder)
        os.fsync(folder)
        outcome = "N"
    except Exception as error:  # the reason goes to the result file
        outcome = "E %s" % error
    finally:
        if private is not None:
            empty_and_remove(folder, private, name)
            os.close(private)
        if folder is not None:
            os.close(folder)
    with open(RESULT, "w", encoding="cp1252", errors="replace") as f:
        f.write(outcome)
    return 0 if outcome == "N" else 1


sys.exit(main())
