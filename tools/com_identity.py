"""Reads src/com/identity.txt, the one table of Corvel's COM identity."""

import re
from dataclasses import dataclass, field

SCALARS = ("long", "double", "BSTR", "bool")

# The member patterns a binding may name; "optional" alone is plain, optional.
PATTERNS = ("plain", "16-bit", "truncated", "decimal", "date", "number as double",
            "single as double", "date-time as date", "lazy child created", "lazy child wrapped",
            "indexed child cached", "indexed child uncached", "error text", "hand-written")


@dataclass
class Binding:
    """What a COM member does: the contract member it reaches and its pattern."""
    member: str | None  # None for a hand-written member that reaches no contract member
    pattern: str  # one of PATTERNS
    optional: bool = False  # stores through the member's SetSpecified_ setter
    key: str | None = None  # an indexed child cached: the key text of its list cache


@dataclass
class Param:
    name: str
    type: str  # one of SCALARS or an interface name


@dataclass
class Member:
    dispid: int
    name: str
    kind: str  # "get", "get,put" or "method"
    type: str | None = None  # property type, or the method's result type
    indexed: bool = False
    params: list[Param] = field(default_factory=list)
    result: str | None = None  # name of a method's out/retval parameter
    binding: Binding | None = None
    line: str = ""  # "path:number" of the member's row, for errors


@dataclass
class Interface:
    name: str
    iid: str
    coclass: str
    clsid: str
    members: list[Member] = field(default_factory=list)
    help_interface: str = ""
    help_coclass: str = ""
    wraps: str | None = None  # the contract class its wrapper wraps; None: written by hand
    root_message: str | None = None  # a request root: the message whose solicitud it wraps
    line: str = ""

    @property
    def class_name(self) -> str:
        """The implementing class: "T" and the interface name without its "I"."""
        return "T" + self.name[1:]


@dataclass
class Library:
    name: str
    libid: str
    major: int
    minor: int
    lcid: int
    interfaces: list[Interface] = field(default_factory=list)


GUID = r"\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}"


class IdentityError(Exception):
    pass


def parse(path: str) -> Library:
    lib = None
    cur = None
    for number, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.rstrip("\n")
        text = line.strip()
        if not text or text.startswith("#"):
            continue
        where = f"{path}:{number}"
        if m := re.fullmatch(rf"library (\w+) ({GUID}) (\d+)\.(\d+) (0x[0-9a-fA-F]+)", text):
            lib = Library(m[1], m[2], int(m[3]), int(m[4]), int(m[5], 16))
        elif m := re.fullmatch(rf"interface (I\w+) ({GUID}) coclass (\w+) ({GUID})", text):
            if lib is None:
                raise IdentityError(f"{where}: interface before library")
            cur = Interface(m[1], m[2], m[3], m[4])
            lib.interfaces.append(cur)
        elif cur is None:
            raise IdentityError(f"{where}: outside an interface: {text}")
        elif m := re.fullmatch(r'help (interface|coclass) "([^"]*)"', text):
            setattr(cur, "help_" + m[1], m[2])
        elif m := re.fullmatch(r"wraps (\w+)(?:, the solicitud of (\w+))?", text):
            cur.wraps, cur.root_message, cur.line = m[1], m[2], where
        elif m := re.fullmatch(r"(\d+) (\w+) +(get|get,put|get\(Indice\)) (\w+) +(.+)", text):
            cur.members.append(Member(int(m[1]), m[2], "get" if m[3] == "get(Indice)" else m[3],
                                      m[4], indexed=m[3] == "get(Indice)",
                                      binding=_binding(where, m[5]), line=where))
        elif m := re.fullmatch(r"(\d+) (\w+) +method\(([^)]*)\)(?: -> (\w+) (\w+))? +(.+)", text):
            params = [Param(*p.split()) for p in m[3].split(",") if p.strip()]
            cur.members.append(Member(int(m[1]), m[2], "method", m[5], params=params, result=m[4],
                                      binding=_binding(where, m[6]), line=where))
        else:
            raise IdentityError(f"{where}: cannot read: {text}")
    if lib is None:
        raise IdentityError(f"{path}: no library line")
    _check(lib)
    return lib


def _binding(where: str, text: str) -> Binding:
    """Reads "hand-written" or "MEMBER: PATTERN[, optional]"."""
    member, pattern = None, text
    if m := re.fullmatch(r"(\w+): (.+)", text):
        member, pattern = m[1], m[2]
    optional = pattern == "optional" or pattern.endswith(", optional")
    if optional:
        pattern = "plain" if pattern == "optional" else pattern[: -len(", optional")]
    key = None
    if m := re.fullmatch(r'indexed child cached "([^"]+)"', pattern):
        pattern, key = "indexed child cached", m[1]
    if pattern not in PATTERNS or (member is None and pattern != "hand-written"):
        raise IdentityError(f"{where}: cannot read the binding: {text}")
    if pattern == "indexed child cached" and key is None:
        raise IdentityError(f'{where}: an indexed child cached names its key text: "KEY"')
    if pattern == "hand-written" and optional:
        raise IdentityError(f"{where}: a hand-written member has no pattern to make optional")
    return Binding(member, pattern, optional, key)


def _check(lib: Library) -> None:
    names = {i.name for i in lib.interfaces}
    guids = set()
    for i in lib.interfaces:
        for g in (i.iid, i.clsid):
            if g in guids:
                raise IdentityError(f"duplicate GUID {g}")
            guids.add(g)
        for m in i.members:
            for t in [m.type] + [p.type for p in m.params]:
                if t is not None and t not in SCALARS and t not in names:
                    raise IdentityError(f"{i.name}.{m.name}: unknown type {t}")
