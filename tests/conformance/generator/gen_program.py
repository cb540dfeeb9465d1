#!/usr/bin/env python3
"""Writes a random, type-correct C# program from a seed.

The program prints a digest line for everything it computes (values are printed as they are
made, so the first differing line points at the construct). Each section is a static method;
anything a section may throw is caught and printed, so the program always ends normally.

Features that reach behaviour still being built elsewhere are off unless asked for
(--feature NAME, listed below).
"""
import argparse
import random
import sys

# Off by default: their constructs are still being built on other branches.
FEATURES = {
    "multidim": "arrays of rank 2 and 3",
    "float_unchecked_conv": "unchecked float-to-integer conversions out of range (left open by C#)",
    "rethrow_after_try": "'throw;' in a catch block after a try statement nested in it",
    "culture_unicode": "culture-sensitive comparison of text beyond ASCII",
    "surrogate_text": "lone surrogate chars written out as text",
}

# Once switches, now always on: their constructs run as Mono runs them.
ALWAYS = {"throw_in_finally", "generic_base", "flags_enum", "nullable_casts", "wrap_inner",
          "decimal", "array_interfaces"}

INTS = ["sbyte", "byte", "short", "ushort", "int", "uint", "long", "ulong", "char"]
FLOATS = ["float", "double"]
NUM = INTS + FLOATS
SMALL = ["sbyte", "byte", "short", "ushort", "char"]  # promoted to int by arithmetic
RANGE = {
    "sbyte": (-128, 127), "byte": (0, 255), "short": (-32768, 32767), "ushort": (0, 65535),
    "int": (-2**31, 2**31 - 1), "uint": (0, 2**32 - 1), "long": (-2**63, 2**63 - 1),
    "ulong": (0, 2**64 - 1), "char": (0, 65535),
}
WORDS = ["alpha", "Beta", "gamma", "DELTA", "eps", "zeta-9", "Eta Theta", "", "x", "lorem ipsum",
         "a,b;c", "MiXeD", "tab\\tin", "quote\\\"d", "12345", "  pad  ", "caf\u00e9", "\u00c5ngstr\u00f6m",
         "\u65e5\u672c\u8a9e", "\u0394elta \u03bb", "\uff21\uff42", "\u00df\u00ff", "-0.5e3", "\ue000x\ufffd"]


class Gen:
    def __init__(self, seed, features):
        self.r = random.Random(seed)
        self.seed = seed
        self.f = set(features) | ALWAYS
        self.out = []  # lines of Program's methods
        self.types = []  # top-level type declarations
        self.sections = []
        self.counter = 0

    # ---- helpers ----
    def uid(self, prefix):
        self.counter += 1
        return f"{prefix}{self.counter}"

    def chance(self, p):
        return self.r.random() < p

    def int_value(self, t):
        lo, hi = RANGE[t]
        pick = self.r.random()
        if pick < 0.15:
            return self.r.choice([lo, hi, lo + 1, hi - 1])
        if pick < 0.35:
            return self.r.choice([0, 1, 2, 3, 7, 8, 16, 31, 32, 63, 64, 100]) if lo == 0 \
                else self.r.choice([0, 1, -1, 2, -2, 3, 7, -8, 31, 32, 63, 64, -100])
        if pick < 0.7:
            return max(lo, min(hi, self.r.randint(-300, 300)))
        return self.r.randint(lo, hi)

    def lit(self, t):
        if t == "bool":
            return self.r.choice(["true", "false"])
        if t == "string":
            return '"' + self.r.choice(WORDS) + '"'
        if t in FLOATS:
            suffix = "f" if t == "float" else "d"
            pick = self.r.random()
            if pick < 0.1:
                return t + "." + self.r.choice(["NaN", "PositiveInfinity", "NegativeInfinity",
                                                "MaxValue", "MinValue", "Epsilon"])
            if pick < 0.5:
                v = self.r.choice([0.0, -0.0, 0.5, 1.0, -1.0, 2.5, -3.75, 0.1, 1e10, -1e-5,
                                   123.456, 65535.5, 2147483647.0, 4294967296.0, 1e19, -9.5e18,
                                   -0.99, 255.9, 256.0, -128.5, -129.0, 32767.7, 2147483647.5,
                                   -2147483648.9, 4294967295.5, 9.2233720368547758e18,
                                   1.8446744073709552e19, 1.8446744073709550e19, -9.223372036854775e18,
                                   0.30000000000000004, 1e-7, 123456789.125, 1e15, 1e16, 5e-324])
            else:
                v = self.r.uniform(-1e6, 1e6) if self.chance(0.7) else self.r.uniform(-3e9, 3e9)
            return repr(v) + suffix
        if t == "decimal":
            return self.r.choice(["0m", "1m", "-1m", "0.1m", "12.345m", "-7.5m", "1000000m",
                                  "79228162514264337593543950335m", "decimal.MinValue"])
        v = self.int_value(t)
        lo, hi = RANGE[t]
        if v == lo and t in ("int", "long", "sbyte", "short"):
            return f"{t}.MinValue"
        if t == "char":
            return f"(char){v}"
        suffix = {"uint": "u", "long": "L", "ulong": "UL"}.get(t, "")
        return f"{v}{suffix}"

    # ---- expressions ----
    def var(self, scope, t):
        return self.r.choice(scope[t])

    def expr(self, scope, t, depth):
        """A C# expression of type t over the scope's locals (never a constant expression)."""
        if depth <= 0 or self.chance(0.25):
            return self.var(scope, t)
        if t == "bool":
            return self.bool_expr(scope, depth)
        if t == "string":
            return self.var(scope, t)
        if t == "decimal":
            op = self.r.choice(["+", "-", "*", "/", "%"])
            return f"({self.expr(scope, t, depth - 1)} {op} {self.expr(scope, t, depth - 1)})"
        pick = self.r.random()
        if pick < 0.45:
            return self.binary(scope, t, depth)
        if pick < 0.6:
            return self.unary(scope, t, depth)
        if pick < 0.85:
            return self.conversion(scope, t, depth)
        if pick < 0.93:
            c = self.bool_expr(scope, depth - 1)
            return f"({c} ? {self.expr(scope, t, depth - 1)} : {self.expr(scope, t, depth - 1)})"
        return f"Id({self.expr(scope, t, depth - 1)})"

    def ctx(self, e):
        return f"{self.r.choice(['checked', 'unchecked'])}({e})"

    def binary(self, scope, t, depth):
        a = self.expr(scope, t, depth - 1)
        if t in FLOATS:
            op = self.r.choice(["+", "-", "*", "/", "%"])
            b = self.expr(scope, t, depth - 1)
            e = f"({a} {op} {b})"
            # A cast rounds to float precision, which C# otherwise leaves open.
            return f"(float){e}" if t == "float" else e
        ops = ["+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>"]
        op = self.r.choice(ops)
        if op in ("<<", ">>"):
            b = self.expr(scope, "int", depth - 1) if self.chance(0.6) else str(self.r.randint(0, 70))
        else:
            b = self.expr(scope, t, depth - 1)
        e = f"({a} {op} {b})"
        if self.chance(0.5):
            e = self.ctx(e)
        if t in SMALL:
            e = f"({t}){e}" if self.chance(0.7) else self.ctx(f"({t}){e}")
        return e

    def promoted(self, a, b):
        for t in ("double", "float", "ulong", "long"):
            if t in (a, b):
                return t
        if "uint" in (a, b):
            return "long" if ({a, b} & {"sbyte", "short", "int"}) else "uint"
        return "int"

    def unary(self, scope, t, depth):
        a = self.expr(scope, t, depth - 1)
        if t in FLOATS:
            return f"(-{a})" if t == "double" else f"(float)(-{a})"
        if t in ("uint", "ulong"):
            return f"(~{a})"
        op = self.r.choice(["-", "~", "+"])
        e = f"({op}{a})"
        if op == "-":
            e = self.ctx(e)
        if t in SMALL:
            e = self.ctx(f"({t}){e}")
        return e

    def conversion(self, scope, t, depth):
        src = self.r.choice(NUM + (["decimal"] if "decimal" in scope and t != "char" else []))
        a = self.expr(scope, src, depth - 1)
        if src in FLOATS and t not in FLOATS and "float_unchecked_conv" not in self.f:
            return f"checked(({t}){a})"
        if src == "decimal" or t == "decimal":
            return f"(({t}){a})"
        return self.ctx(f"({t}){a}")

    def bool_expr(self, scope, depth):
        pick = self.r.random()
        if depth <= 0 or pick < 0.15:
            return self.var(scope, "bool")
        if pick < 0.65:
            t = self.r.choice(NUM)
            op = self.r.choice(["<", "<=", ">", ">=", "==", "!="])
            return f"({self.expr(scope, t, depth - 1)} {op} {self.expr(scope, t, depth - 1)})"
        if pick < 0.8:
            op = self.r.choice(["&&", "||", "^", "&", "|", "=="])
            return f"({self.bool_expr(scope, depth - 1)} {op} {self.bool_expr(scope, depth - 1)})"
        return f"(!{self.bool_expr(scope, depth - 1)})"

    def fmt(self, t, e):
        """Text of a value of type t that C# fixes exactly."""
        if t in FLOATS:
            return f"F({e})"
        if t == "char":
            return f"((int){e}).ToString()"
        if t == "string":
            return f"Q({e})"
        return f"({e}).ToString()"

    def culture(self, s):
        """A string operand of a culture-sensitive comparison."""
        return s if "culture_unicode" in self.f else f"Ascii({s})"

    def text_char(self, c):
        return c if "surrogate_text" in self.f else f"NoSurrogate({c})"

    def guarded(self, lines, label, body_lines):
        lines.append("try {")
        lines.extend("    " + b for b in body_lines)
        lines.append("} catch (DivideByZeroException) { W(\"%s div0\"); }" % label)
        lines.append("catch (OverflowException) { W(\"%s ovf\"); }" % label)
        lines.append("catch (IndexOutOfRangeException) { W(\"%s index\"); }" % label)

    def new_scope(self, lines, per_type=3, extra=()):
        scope = {}
        types = NUM + ["bool", "string"] + list(extra)
        for t in types:
            scope[t] = []
            for _ in range(per_type):
                n = self.uid("v")
                lines.append(f"{t} {n} = {self.lit(t)};")
                scope[t].append(n)
        return scope

    def section(self, name, body):
        self.sections.append(name)
        self.out.append(f"static void {name}() {{")
        self.out.extend("    " + b for b in body)
        self.out.append("}")

    # ---- sections ----
    def s_arith(self):
        name = self.uid("Arith")
        lines = []
        extra = ["decimal"] if "decimal" in self.f else []
        scope = self.new_scope(lines, extra=extra)
        for i in range(self.r.randint(8, 16)):
            t = self.r.choice(NUM + ["bool"] + extra)
            e = self.expr(scope, t, self.r.randint(1, 4))
            label = f"{name}.{i} {t}"
            self.guarded(lines, label, [f"W(\"{label}\", {self.fmt(t, e)});"])
        # Operands of two types: C#'s promotion picks the operation's type.
        for i in range(self.r.randint(3, 8)):
            a, b = self.r.choice(NUM), self.r.choice(NUM)
            if "ulong" in (a, b) and ({a, b} & {"sbyte", "short", "int", "long"}):
                continue  # no implicit common type
            rt = self.promoted(a, b)
            op = self.r.choice(["+", "-", "*", "/", "%"] + (["&", "|", "^"] if rt not in FLOATS else []))
            e = f"({self.expr(scope, a, 1)} {op} {self.expr(scope, b, 1)})"
            if self.chance(0.5):
                e = self.ctx(e)
            if rt == "float":
                e = f"(float){e}"
            label = f"{name}.m{i} {a}{op}{b}"
            self.guarded(lines, label, [f"W(\"{label}\", {self.fmt(rt, e)});"])
        # Array elements and fields as operands of ++, -- and compound assignment.
        t = self.r.choice(NUM)
        arr = self.uid("cells")
        lines.append(f"{t}[] {arr} = new {t}[] {{ {self.var(scope, t)}, {self.var(scope, t)} }};")
        for i in range(self.r.randint(1, 4)):
            op = self.r.choice(["++", "--", "+= " + self.var(scope, t), "-= " + self.var(scope, t),
                                "*= " + self.var(scope, t)])
            stmt = f"{arr}[{self.r.randint(0, 1)}]{op};" if op in ("++", "--") else f"{arr}[{self.r.randint(0, 1)}] {op};"
            if self.chance(0.5):
                stmt = f"checked {{ {stmt} }}"
            label = f"{name}.c{i} {t}"
            self.guarded(lines, label, [stmt, f"W(\"{label}\", {self.fmt(t, arr + '[0]')}, {self.fmt(t, arr + '[1]')});"])
        # A checked loop that may overflow part way: the partial sum is kept.
        t = self.r.choice(["int", "long", "uint", "ulong", "short", "byte"])
        acc = self.uid("sum")
        lines.append(f"{t} {acc} = {self.var(scope, t)};")
        self.guarded(lines, f"{name}.loop {t}", [
            f"checked {{ for (int i = 0; i < {self.r.randint(1, 40)}; i++) {acc} += ({t})({self.var(scope, t)} >> (i % 8)); }}"])
        lines.append(f"W(\"{name}.loop {t} =\", {acc}.ToString());")
        # Assignments and compound assignments change the locals, so later lines see them.
        for i in range(self.r.randint(4, 10)):
            t = self.r.choice(NUM)
            v = self.var(scope, t)
            label = f"{name}.a{i} {t}"
            kind = self.r.random()
            if kind < 0.3:
                stmt = f"{v} = {self.expr(scope, t, 2)};"
            elif kind < 0.6:
                ops = ["+=", "-=", "*="] + ([] if t in FLOATS else ["/=", "%=", "&=", "|=", "^="])
                op = self.r.choice(ops)
                stmt = f"{v} {op} {self.expr(scope, t, 1)};"
            elif kind < 0.8 and t not in FLOATS:
                op = self.r.choice(["<<=", ">>="])
                stmt = f"{v} {op} {self.var(scope, 'int')};"
            else:
                stmt = f"{v}{self.r.choice(['++', '--'])};"
            if self.chance(0.5):
                stmt = f"{self.r.choice(['checked', 'unchecked'])} {{ {stmt} }}"
            self.guarded(lines, label, [stmt])
            lines.append(f"W(\"{label} =\", {self.fmt(t, v)});")
        # Every primitive's ToString and formatted forms.
        for t in self.r.sample(INTS, 3):
            v = self.var(scope, t)
            if t == "char":
                lines.append(f"W(\"{name} fmt char\", ((int){v}).ToString(\"X4\"));")
            else:
                f = self.r.choice(["D", "X", "x8", "N0", "D5", "G"])
                lines.append(f"W(\"{name} fmt {t}\", {v}.ToString(\"{f}\"), {v}.ToString());")
        for t in FLOATS:
            v = self.var(scope, t)
            f = self.r.choice(["F2", "F0", "E3", "N2", "G", "G3", "e", "F5", "0.00", "#,##0.###", "P1", "00000.0",
                               "E16", "G17"] + (["R"] if t == "float" else []))
            lines.append(f"W(\"{name} fmt {t}\", {v}.ToString(\"{f}\"), {v}.ToString(), \"\" + {v}, "
                         f"{t}.Parse({v}.ToString(\"R\")).Equals({v}).ToString());")
        for t in self.r.sample(["int", "long", "uint", "ulong", "short", "byte", "sbyte", "ushort"], 2):
            v = self.var(scope, t)
            f = self.r.choice(["X", "x4", "D8", "N0", "#,##0", "0000", "E2", "F1", "G2", "P0"])
            lines.append(f"W(\"{name} fmtint {t}\", {v}.ToString(\"{f}\"), {t}.Parse({v}.ToString()).ToString(), "
                         f"(\"\" + {v} + {self.text_char(self.var(scope, 'char'))} + {self.var(scope, 'bool')}));")
        self.section(name, lines)

    def s_strings(self):
        name = self.uid("Str")
        lines = []
        scope = self.new_scope(lines, per_type=2)
        s = [self.uid("s") for _ in range(3)]
        for n in s:
            lines.append(f"string {n} = \"{self.r.choice(WORDS)}\";")
        for i in range(self.r.randint(8, 14)):
            a, b = self.r.choice(s), self.r.choice(s)
            t = self.r.choice(NUM + ["bool"])
            k = self.r.randint(-1, 12)
            m = self.r.randint(-1, 8)
            ops = [
                (f"Q({a} + {b})", None),
                (f"Q({a} + {self.fmt(t, self.var(scope, t))})", None),
                (f"{a}.Length.ToString()", None),
                (f"((int){a}[{k}]).ToString()", None),
                (f"Q({a}.Substring({k}))", None),
                (f"Q({a}.Substring({k}, {m}))", None),
                (f"{a}.IndexOf('{self.r.choice('aeiouxAE9 ,')}').ToString()", None),
                (f"{self.culture(a)}.IndexOf({self.culture(b)}).ToString()", None),
                (f"Q({a}.ToUpper())", None),
                (f"Q({a}.ToLower())", None),
                (f"({a} == {b}).ToString()", None),
                (f"Math.Sign(string.Compare({a}, {b}, StringComparison.Ordinal)).ToString()", None),
                (f"{a}.Contains({b}).ToString()", None),
                (f"{self.culture(a)}.StartsWith({self.culture(b)}).ToString()", None),
                (f"Q({a}.Replace('{self.r.choice('ae ')}', '_'))", None),
                (f"Q({a}.Trim())", None),
                (f"Q(string.Concat({a}, {b}, {a}))", None),
                (f"{a}.LastIndexOf('{self.r.choice('aeiox ')}').ToString()", None),
                (f"{self.culture(a)}.EndsWith({self.culture(b)}).ToString()", None),
                (f"Q({a}.PadLeft({k}, '*') + {b}.PadRight({m}))", None),
                (f"Q({a}.Insert({k}, {b}))", None),
                (f"Q({a}.Remove({k}))", None),
                (f"Q(string.Join(\"/\", {a}.Split(' ', ',')))", None),
                (f"Q(new string({a}.ToCharArray(), 0, {a}.Length))", None),
                (f"Q(new string('{self.r.choice('xyz#')}', {self.r.randint(0, 5)}))", None),
                (f"string.IsNullOrEmpty({a}).ToString()", None),
                (f"Q(string.Format(\"<{{0}}|{{1,4}}|{{2:X}}>\", {a}, {self.var(scope, 'int')}, {self.var(scope, 'byte')}))", None),
                (f"Q($\"{{{a}}}:{{{self.var(scope, 'long')}}}:{{{self.var(scope, 'double')}:F3}}\")", None),
                (f"Math.Sign({self.culture(a)}.CompareTo({self.culture(b)})).ToString()", None),
                (f"{a}.GetHashCode() == ({a} + \"\").GetHashCode() ? \"same hash\" : \"other hash\"", None),
                (f"Q({a}.Trim('a', ' ') + {a}.TrimStart() + {a}.TrimEnd())", None),
                (f"Q(char.ToUpper({a}.Length > 0 ? {a}[0] : '?') + \"\" + char.IsDigit({b}.Length > 0 ? {b}[0] : '1') + char.IsLetter({a}.Length > 1 ? {a}[1] : ' '))", None),
                (f"Q(string.Concat({self.fmt('double', self.var(scope, 'double'))}, {self.var(scope, 'ulong')}, {self.var(scope, 'sbyte')}, {self.var(scope, 'bool')}))", None),
            ]
            e, _ = self.r.choice(ops)
            label = f"{name}.{i}"
            lines.append("try { W(\"%s\", %s); }" % (label, e))
            lines.append("catch (ArgumentOutOfRangeException) { W(\"%s range\"); }" % label)
            lines.append("catch (IndexOutOfRangeException) { W(\"%s index\"); }" % label)
            if self.chance(0.4):
                x = self.r.choice(s)
                lines.append(f"{x} = {x} + {self.r.choice(s)}.Length + \"{self.r.choice(WORDS)}\";")
        sb = self.uid("sb")
        lines.append(f"var {sb} = new System.Text.StringBuilder(\"{self.r.choice(WORDS)}\");")
        for i in range(self.r.randint(2, 6)):
            op = self.r.choice([
                f"{sb}.Append({self.var(scope, self.r.choice(['int', 'long', 'char', 'bool', 'string', 'uint', 'short']))});",
                f"{sb}.Append('{self.r.choice('xyz-')}', {self.r.randint(0, 3)});",
                f"{sb}.Insert({self.r.randint(0, 4)}, {self.r.choice(s)});",
                f"{sb}.Remove({self.r.randint(0, 3)}, {self.r.randint(0, 3)});",
                f"{sb}.Replace(\"{self.r.choice('ae')}\", \"<>\");",
                f"{sb}.Length = Math.Min({sb}.Length, {self.r.randint(0, 12)});",
                f"{sb}.AppendFormat(\"[{{0,5}}|{{1,-4}}|{{0:X}}]\", {self.var(scope, 'int')}, {self.var(scope, 'string')});",
                f"{sb}[0] = {sb}.Length > 0 ? '#' : '?';",
            ])
            L = f"{name}.sb{i}"
            lines.append(f"try {{ {op} W(\"{L}\", Q({sb}.ToString()), {sb}.Length.ToString()); }} "
                         f"catch (ArgumentOutOfRangeException) {{ W(\"{L} range\"); }} catch (IndexOutOfRangeException) {{ W(\"{L} index\"); }}")
        fmts = ["{0,-8:F2}|{1,6}", "{0:E2} {1:X8}", "{{{0}}} {1:D3}", "{1,-3}{0,3:F0}", "{0:0.0##} {1:N0}", "{1:x} {0:P0}"]
        for i in range(self.r.randint(1, 3)):
            f = self.r.choice(fmts)
            lines.append(f"W(\"{name}.fmt{i}\", Q(string.Format(\"{f}\", {self.var(scope, 'double')}, {self.var(scope, 'int')})));")
        # Build a string in a loop from numbers.
        v = self.var(scope, "int")
        lines.append(f"string acc{name} = \"\";")
        lines.append(f"for (int i = 0; i < {self.r.randint(1, 6)}; i++) acc{name} += (i * {v}) + \",\";")
        lines.append(f"W(\"{name} acc\", Q(acc{name}));")
        self.section(name, lines)

    def s_structs(self):
        sname = self.uid("St")
        cname = self.uid("Cl")
        ftypes = [self.r.choice(NUM + ["bool", "string"]) for _ in range(self.r.randint(1, 4))]
        fields = [(f"f{i}", t) for i, t in enumerate(ftypes)]
        decl = [f"struct {sname} {{"]
        for f, t in fields:
            decl.append(f"    public {t} {f};")
        decl.append(f"    public {cname} link;")
        decl.append(f"    public void Bump() {{ {self.mutate('this', fields[0])} }}")
        decl.append(f"    public void Reset({sname} to) {{ this = to; {self.mutate('this', fields[-1])} }}")
        decl.append(f"    public {sname} Bumped() {{ var copy = this; copy.Bump(); return copy; }}")
        decl.append("    public override string ToString() { return " +
                    " + \"|\" + ".join(self.fmt(t, f) for f, t in fields) + "; }")
        decl.append("}")
        decl.append(f"class {cname} {{")
        decl.append(f"    public {sname} inner;")
        decl.append(f"    public int n;")
        decl.append(f"    public {sname}[] items = new {sname}[2];")
        decl.append("}")
        self.types.extend(decl)
        name = self.uid("Struct")
        lines = []
        scope = self.new_scope(lines, per_type=2)
        lines.append(f"{sname} a = new {sname}();")
        lines.append(f"W(\"{name} zero\", a.ToString(), (a.link == null).ToString());")
        for f, t in fields:
            lines.append(f"a.{f} = {self.expr(scope, t, 1) if t != 'string' else self.lit(t)};")
        lines.append(f"W(\"{name} a\", a.ToString());")
        steps = ["copy", "method", "ref", "array", "class", "bump", "box", "list", "local", "readonly",
                 "out", "equals", "nested", "foreach", "reset"]
        for i in range(self.r.randint(4, 8)):
            st = self.r.choice(steps)
            f = self.r.choice(fields)
            L = f"{name}.{i} {st}"
            if st == "copy":
                lines.append(f"{{ {sname} b = a; {self.mutate('b', f)} W(\"{L}\", a.ToString(), b.ToString()); }}")
            elif st == "method":
                lines.append(f"W(\"{L}\", Change{sname}(a).ToString(), a.ToString());")
            elif st == "ref":
                lines.append(f"ChangeRef{sname}(ref a); W(\"{L}\", a.ToString());")
            elif st == "array":
                lines.append(f"{{ var arr = new {sname}[3]; arr[1] = a; {self.mutate('arr[1]', f)} "
                             f"W(\"{L}\", arr[0].ToString(), arr[1].ToString(), a.ToString()); }}")
            elif st == "class":
                lines.append(f"{{ var c = new {cname}(); c.inner = a; {self.mutate('c.inner', f)} "
                             f"c.items[0] = c.inner; c.items[0].Bump(); a.link = c; "
                             f"W(\"{L}\", c.inner.ToString(), c.items[0].ToString(), a.ToString()); }}")
            elif st == "bump":
                lines.append(f"a.Bump(); W(\"{L}\", a.ToString());")
            elif st == "box":
                lines.append(f"{{ object o = a; {self.mutate('a', f)} {sname} back = ({sname})o; "
                             f"W(\"{L}\", back.ToString(), a.ToString(), (o is {sname}).ToString()); }}")
            elif st == "list":
                lines.append(f"{{ var list = new System.Collections.Generic.List<{sname}>(); list.Add(a); "
                             f"{self.mutate('a', f)} var got = list[0]; "
                             f"W(\"{L}\", got.ToString(), a.ToString()); }}")
            elif st == "reset":
                lines.append(f"{{ {sname} b = new {sname}(); b.Reset(a); var c = a.Bumped(); W(\"{L}\", a.ToString(), b.ToString(), c.ToString()); }}")
            elif st == "readonly":
                lines.append(f"{{ var ro = new RO{sname}(a); ro.held.Bump(); W(\"{L}\", ro.held.ToString(), a.ToString()); }}")
            elif st == "out":
                lines.append(f"{{ {sname} o; Make{sname}(a, out o); W(\"{L}\", o.ToString(), a.ToString()); }}")
            elif st == "equals":
                lines.append(f"{{ {sname} b = a; bool same = a.Equals(b); {self.mutate('b', f)} W(\"{L}\", same.ToString(), a.Equals(b).ToString(), a.Equals((object)b).ToString()); }}")
            elif st == "nested":
                lines.append(f"{{ var w = new Wrap{sname}(); w.one = a; w.two = w.one; {self.mutate('w.two', f)} Wrap{sname} w2 = w; {self.mutate('w2.one', f)} "
                             f"W(\"{L}\", w.one.ToString(), w.two.ToString(), w2.one.ToString()); }}")
            elif st == "foreach":
                lines.append(f"{{ var arr = new {sname}[] {{ a, a }}; foreach (var it in arr) {{ var c = it; c.Bump(); }} for (int q = 0; q < arr.Length; q++) arr[q].Bump(); "
                             f"W(\"{L}\", arr[0].ToString(), arr[1].ToString()); }}")
            else:
                lines.append(f"{{ {sname} x; x = a; x.Bump(); a = x; W(\"{L}\", a.ToString()); }}")
        self.out.append(f"static {sname} Change{sname}({sname} s) {{ {self.mutate('s', fields[-1])} return s; }}")
        self.out.append(f"static void Make{sname}({sname} from, out {sname} to) {{ to = from; to.Bump(); }}")
        self.types.append(f"class RO{sname} {{ public readonly {sname} held; public RO{sname}({sname} s) {{ held = s; }} }}")
        self.types.append(f"struct Wrap{sname} {{ public {sname} one; public {sname} two; }}")
        self.out.append(f"static void ChangeRef{sname}(ref {sname} s) {{ {self.mutate('s', fields[0])} }}")
        self.guarded_section(name, lines)

    def guarded_section(self, name, lines):
        body = ["try {"] + ["    " + x for x in lines] + [
            "} catch (OverflowException) { W(\"%s ovf\"); }" % name,
            "catch (DivideByZeroException) { W(\"%s div0\"); }" % name]
        self.section(name, body)

    def mutate(self, target, field):
        f, t = field
        if t == "bool":
            return f"{target}.{f} = !{target}.{f};"
        if t == "string":
            return f"{target}.{f} = {target}.{f} + \"+\";"
        if t in SMALL:
            return f"{target}.{f} = unchecked(({t})({target}.{f} + {self.r.randint(1, 200)}));"
        if t == "float":
            return f"{target}.{f} = (float)({target}.{f} * 2 + 1);"
        return f"{target}.{f} = unchecked({target}.{f} * 3 + 1);" if t != "double" else \
            f"{target}.{f} = {target}.{f} * 3 + 1;"

    def s_dispatch(self):
        iname, bname = self.uid("IShape"), self.uid("Base")
        nder = self.r.randint(2, 4)
        ders = [self.uid("Der") for _ in range(nder)]
        k = [self.r.randint(1, 9) for _ in range(nder + 2)]
        d = [f"interface {iname} {{ int Area(int x); string Name {{ get; }} }}",
             f"abstract class {bname} : {iname} {{",
             f"    public int seed = {k[0]};",
             f"    public virtual int Area(int x) {{ return x * seed + {k[1]}; }}",
             f"    public abstract string Name {{ get; }}",
             f"    public int Twice(int x) {{ return Area(x) + Area(x + 1); }}",
             f"    public override string ToString() {{ return Name + \":\" + seed; }}",
             "}"]
        parents = [bname]
        for i, dn in enumerate(ders):
            parent = self.r.choice(parents)
            abstract_parent = parent == bname
            body = [f"class {dn} : {parent} {{"]
            if abstract_parent or self.chance(0.5):
                body.append(f"    public override string Name {{ get {{ return \"{dn}\"; }} }}")
            if self.chance(0.6):
                base = "base.Area(x)" if self.chance(0.5) else f"x - {k[i + 2]}"
                seal = "sealed " if self.chance(0.2) else ""
                body.append(f"    public {seal}override int Area(int x) {{ return {base} * 2 + seed; }}")
                if seal:
                    body[0] = f"class {dn} : {parent} {{"
                else:
                    parents.append(dn)
            else:
                parents.append(dn)
            body.append(f"    public {dn}() {{ seed += {k[i + 2]}; }}")
            body.append("}")
            d.extend(body)
        sname = self.uid("ValShape")
        d.append(f"struct {sname} : {iname} {{ public int v; "
                 f"public int Area(int x) {{ v++; return v * x; }} "
                 f"public string Name {{ get {{ return \"{sname}\" + v; }} }} }}")
        gname = self.uid("Holder")
        d.append(f"class {gname}<T> where T : {iname} {{ public T item; "
                 f"public {gname}(T t) {{ item = t; }} "
                 f"public int Run(int x) {{ return item.Area(x) + item.Area(x); }} "
                 f"public static int Both<U>(T a, U b) where U : {iname} {{ return a.Area(1) * 100 + b.Area(2); }} }}")
        self.types.extend(d)
        name = self.uid("Dispatch")
        lines = [f"{bname}[] all = new {bname}[] {{ " + ", ".join(f"new {x}()" for x in ders) + " };"]
        lines.append(f"foreach ({bname} b in all) {{ {iname} i = b; "
                     f"W(\"{name} each\", b.ToString(), b.Area({k[0]}).ToString(), i.Area(3).ToString(), "
                     f"b.Twice(2).ToString(), i.Name, Gen{name}(b, 4).ToString()); }}")
        lines.append(f"{sname} s = new {sname}();")
        lines.append(f"W(\"{name} struct\", s.Area(5).ToString(), Gen{name}(s, 5).ToString(), s.v.ToString());")
        lines.append(f"{iname} boxed = s; boxed.Area(1); W(\"{name} boxed\", boxed.Name, s.Name);")
        lines.append(f"var h = new {gname}<{sname}>(s); W(\"{name} holder\", h.Run(2).ToString(), h.item.v.ToString());")
        lines.append(f"var h2 = new {gname}<{bname}>(all[0]); W(\"{name} holder2\", h2.Run(3).ToString(), "
                     f"{gname}<{bname}>.Both(all[{nder - 1}], s).ToString());")
        for x in ders:
            lines.append(f"W(\"{name} is {x}\", (all[0] is {x}).ToString(), (all[{nder - 1}] as {x} == null).ToString());")
        self.out.append(f"static int Gen{name}<T>(T t, int x) where T : {iname} {{ return t.Area(x) * 10; }}")
        self.section(name, lines)

    def s_arrays(self):
        name = self.uid("Arr")
        lines = []
        scope = self.new_scope(lines, per_type=2)
        ename = self.uid("E")
        self.types.append(f"enum {ename} {{ A, B, C = 10 }}")
        kinds = NUM + ["bool", "string", ename, "object"]
        for i, t in enumerate(self.r.sample(kinds, self.r.randint(4, 8))):
            n = self.r.randint(0, 5)
            a = f"a{i}"
            L = f"{name}.{i} {t}"
            lines.append(f"{t}[] {a} = new {t}[{n}];")
            lines.append(f"W(\"{L} len\", {a}.Length.ToString());")
            if t == ename:
                val = lambda: f"({ename}){self.r.randint(0, 11)}"
                show = lambda e: f"((int){e}).ToString()"
            elif t == "object":
                val = lambda: self.r.choice([f"(object){self.var(scope, 'int')}", '"o"', "null",
                                             f"(object){self.var(scope, 'double')}"])
                show = lambda e: f"({e} == null ? \"null\" : {e}.GetType() == typeof(string) ? \"str\" : \"box\")"
            else:
                val = lambda: self.expr(scope, t, 1)
                show = lambda e: self.fmt(t, e)
            lines.append(f"if ({a}.Length > 0) W(\"{L} default\", {show(a + '[0]')});")
            body = []
            for j in range(self.r.randint(1, 4)):
                idx = self.r.randint(-1, n)
                body.append(f"{a}[{idx}] = {val()};")
                body.append(f"W(\"{L} at{idx}\", {show(f'{a}[{idx}]')});")
            self.guarded(lines, L, body)
            if t in INTS and t != "char":
                acc = "long" if t != "ulong" else "ulong"
                lines.append(f"{{ {acc} sum = 0; foreach (var x in {a}) sum += x; W(\"{L} sum\", sum.ToString()); }}")
                lines.append(f"{{ {t}[] c = ({t}[]){a}.Clone(); if (c.Length > 1) c[1]++; "
                             f"W(\"{L} clone\", c.Length > 1 ? ({a}[1] == c[1]).ToString() : \"-\"); }}")
            if t in ("int", "string", "double") and n > 0:
                lines.append(f"{{ {t}[] c = new {t}[{n} + 1]; Array.Copy({a}, c, {n}); W(\"{L} copy\", {show('c[0]')}); }}")
        # Jagged arrays.
        lines.append(f"int[][] jag = new int[3][]; for (int i = 0; i < 3; i++) {{ jag[i] = new int[i + 1]; "
                     f"for (int j = 0; j <= i; j++) jag[i][j] = i * 10 + j; }}")
        lines.append(f"W(\"{name} jag\", jag[2][1].ToString(), jag[1].Length.ToString());")
        if "multidim" in self.f:
            t = self.r.choice(["int", "double", "string", "long", "byte"])
            lines.append(f"{t}[,] m = new {t}[2, 3]; m[1, 2] = {self.expr(scope, t, 1)};")
            lines.append(f"W(\"{name} md\", m.Rank.ToString(), m.GetLength(1).ToString(), {self.fmt(t, 'm[1, 2]')});")
            lines.append(f"int[,,] cube = new int[2, 2, 2]; cube[1, 0, 1] = 7; W(\"{name} cube\", cube[1, 0, 1].ToString(), cube.Length.ToString());")
        if "array_interfaces" in self.f:
            lines.append(f"string[] ss = {{ \"p\", \"q\" }}; object[] os = ss; "
                         f"System.Collections.Generic.IList<string> il = ss; "
                         f"System.Collections.Generic.IEnumerable<object> eo = ss; int cnt = 0; foreach (var o in eo) cnt++;")
            lines.append(f"W(\"{name} iface\", il.Count.ToString(), il[1], os.Length.ToString(), cnt.ToString());")
            lines.append(f"try {{ os[0] = 1; W(\"{name} stored\"); }} catch (ArrayTypeMismatchException) {{ W(\"{name} mismatch\"); }}")
        self.section(name, lines)

    def s_exceptions(self):
        name = self.uid("Exc")
        xname = self.uid("Fail")
        self.types.append(f"class {xname} : Exception {{ public int code; "
                          f"public {xname}(int c) : base(\"fail \" + c) {{ code = c; }} }}")
        self.exc_name = xname
        self.trace = 0
        funcs = []
        body = self.try_block(2 + self.r.randint(0, 2), funcs, name, in_finally=False)
        lines = ["int state = 0;", "try {"] + ["    " + x for x in body] + [
            "} catch (%s e) { W(\"%s escaped\", e.code.ToString(), e.Message); }" % (xname, name),
            "catch (InvalidOperationException e) { W(\"%s escaped ioe\", e.Message); }" % name,
            "catch (DivideByZeroException) { W(\"%s escaped div0\"); }" % name,
            f"W(\"{name} state\", state.ToString());"]
        for f in funcs:
            self.out.extend(f)
        self.section(name, lines)

    def throw_stmt(self, funcs, name):
        k = self.r.randint(1, 99)
        pick = self.r.random()
        if pick < 0.5:
            return f"throw new {self.exc_name}({k});"
        if pick < 0.65:
            return f"throw new InvalidOperationException(\"io{k}\");"
        if pick < 0.8:
            return f"{{ int z = state - state; state += {k} / z; }}"
        fn = self.uid("Thrower")
        funcs.append([f"static int {fn}(int depth) {{ if (depth > 0) return {fn}(depth - 1) + 1; "
                      f"throw new {self.exc_name}({k}); }}"])
        return f"state += {fn}({self.r.randint(0, 3)});"

    def trace_stmt(self, name):
        self.trace += 1
        return f"state = state * 3 + {self.trace % 7}; W(\"{name} t{self.trace}\", state.ToString());"

    def try_block(self, depth, funcs, name, in_finally):
        out = [self.trace_stmt(name)]
        if depth <= 0:
            if self.chance(0.5) and (not in_finally or "throw_in_finally" in self.f):
                out.append(f"if (state % {self.r.randint(2, 4)} != 0) {self.throw_stmt(funcs, name)}")
            return out
        allow_throw = not in_finally or "throw_in_finally" in self.f
        n = self.r.randint(1, 2)
        for _ in range(n):
            if self.chance(0.3) and allow_throw:
                out.append(f"if (state % {self.r.randint(2, 3)} == 0) {self.throw_stmt(funcs, name)}")
            if not allow_throw:
                out.append(self.trace_stmt(name))
                continue
            out.append("try {")
            out.extend("    " + x for x in self.try_block(depth - 1, funcs, name, in_finally))
            has_catch = self.chance(0.75)
            has_finally = self.chance(0.6) or not has_catch
            if has_catch:
                which = self.r.choice([self.exc_name, "Exception", "InvalidOperationException",
                                       "DivideByZeroException"])
                filt = ""
                if which == self.exc_name and self.chance(0.3):
                    filt = f" when (e.code % 2 == {self.r.randint(0, 1)})"
                ev = self.uid("e")
                filt = filt.replace("e.code", f"{ev}.code")
                out.append(f"}} catch ({which} {ev}){filt} {{")
                out.append(f"    W(\"{name} caught {which}\", Msg({ev}));")
                cbody = self.try_block(depth - 1, funcs, name, in_finally) if self.chance(0.4) \
                    else [self.trace_stmt(name)]
                out.extend("    " + x for x in cbody)
                r = self.r.random()
                nested = len(cbody) > 1
                if r < 0.2 and (not nested or "rethrow_after_try" in self.f):
                    out.append("    throw;")
                elif 0.2 <= r < 0.3 and "wrap_inner" in self.f:
                    out.append(f"    throw new InvalidOperationException(\"wrapped\", {ev});")
            if has_finally:
                out.append("} finally {")
                fbody = self.try_block(depth - 1, funcs, name, True) if self.chance(0.5) \
                    else [self.trace_stmt(name)]
                out.extend("    " + x for x in fbody)
            out.append("}")
        return out

    def s_closures(self):
        name = self.uid("Clo")
        lines = []
        scope = self.new_scope(lines, per_type=2)
        lines.append("var fs = new System.Collections.Generic.List<Func<int, int>>();")
        n = self.r.randint(2, 5)
        lines.append(f"for (int i = 0; i < {n}; i++) {{ int j = i * {self.r.randint(1, 5)}; fs.Add(x => x + j + i); }}")
        lines.append(f"foreach (var q in new int[] {{ 3, 5 }}) fs.Add(x => x * q);")
        lines.append(f"int total = 0; foreach (var f in fs) total = total * 7 + f({self.r.randint(0, 9)}); W(\"{name} loop\", total.ToString());")
        t = self.r.choice(["int", "long", "double", "string", "byte"])
        v = self.var(scope, t)
        lines.append(f"Func<{t}> get = () => {v};")
        lines.append(f"W(\"{name} before\", {self.fmt(t, 'get()')});")
        if t == "string":
            lines.append(f"{v} = {v} + \"!\";")
        elif t == "byte":
            lines.append(f"{v} = unchecked((byte)({v} + 3));")
        else:
            lines.append(f"{v} = unchecked({v} + 3);")
        lines.append(f"W(\"{name} after\", {self.fmt(t, 'get()')});")
        lines.append(f"int counter = {self.r.randint(0, 5)}; Action inc = () => counter++; inc(); inc();")
        lines.append(f"Func<int, Func<int, int>> adder = a => b => a * {self.r.randint(2, 9)} + b + counter;")
        lines.append(f"W(\"{name} curry\", adder({self.r.randint(0, 9)})({self.r.randint(0, 9)}).ToString(), counter.ToString());")
        lines.append(f"Func<int, int> comp = x => x + 1; for (int k = 0; k < 3; k++) {{ var prev = comp; comp = x => prev(x) * 2; }}")
        lines.append(f"W(\"{name} compose\", comp({self.r.randint(0, 9)}).ToString());")
        lines.append(f"Func<int, int, int> st = Math.Max; Func<string, string> up = s => s.ToUpper();")
        lines.append(f"W(\"{name} group\", st(3, {self.var(scope, 'int')}).ToString(), up(\"{self.r.choice(WORDS)}\"));")
        lines.append(f"Action<string> say = s => W(\"{name} say\", s); say += s => W(\"{name} say2\", s + s); say(\"z\");")
        # A struct local captured: the lambda sees the variable, not a copy.
        lines.append(f"var pt = new System.Collections.Generic.KeyValuePair<int, string>({self.r.randint(0, 9)}, \"k\");")
        lines.append(f"Func<string> showPt = () => pt.Key + pt.Value; pt = new System.Collections.Generic.KeyValuePair<int, string>(pt.Key + 1, \"m\");")
        lines.append(f"W(\"{name} kv\", showPt());")
        # Lambdas nested in a loop body that share an outer and an inner variable.
        lines.append(f"int outer = {self.r.randint(0, 9)}; var acts = new Action[3];")
        lines.append(f"for (int i = 0; i < 3; i++) {{ int inner = i * 10; acts[i] = () => {{ outer += inner; inner++; }}; }}")
        lines.append(f"acts[0](); acts[2](); acts[2](); acts[1](); W(\"{name} shared\", outer.ToString());")
        # Bound instance delegates, generic lambdas and parameters captured.
        cn = self.uid("Counter")
        self.types.append(f"class {cn} {{ public int n; public int Add(int x) {{ n += x; return n; }} "
                          f"public Func<int> Getter() {{ return () => n * 2; }} }}")
        lines.append(f"var cnt = new {cn}(); Func<int, int> bound = cnt.Add; bound({self.r.randint(1, 9)}); bound(2); var g2 = cnt.Getter(); cnt.n++;")
        lines.append(f"W(\"{name} bound\", cnt.n.ToString(), g2().ToString());")
        lines.append(f"W(\"{name} generic\", Twice{name}<string>(x => x + \"#\", \"q\"), Twice{name}<long>(x => x * x, {self.r.randint(2, 40)}L).ToString(), MakeAdder{name}({self.r.randint(0, 9)})({self.r.randint(0, 9)}).ToString());")
        self.out.append(f"static T Twice{name}<T>(Func<T, T> f, T x) {{ return f(f(x)); }}")
        self.out.append(f"static Func<int, int> MakeAdder{name}(int k) {{ k *= 3; return x => x + k++; }}")
        self.section(name, lines)

    def s_iterators(self):
        name = self.uid("Iter")
        fn = self.uid("Seq")
        lo, step = self.r.randint(-5, 5), self.r.randint(1, 4)
        limit = self.r.randint(0, 8)
        stop = self.r.randint(0, 10)
        t = self.r.choice(["int", "long", "string", "double"])
        conv = {"int": "i", "long": "(long)i * 1000000007L", "string": "\"s\" + i", "double": "i / 4.0"}[t]
        self.out.append(f"static System.Collections.Generic.IEnumerable<{t}> {fn}(int n) {{")
        self.out.append(f"    W(\"{name} start\");")
        self.out.append(f"    try {{")
        self.out.append(f"        for (int i = {lo}; i < n; i += {step}) {{")
        self.out.append(f"            if (i == {stop}) yield break;")
        self.out.append(f"            yield return {conv};")
        self.out.append(f"        }}")
        self.out.append(f"        yield return {conv.replace('i', '-1') if t != 'string' else chr(34) + 'end' + chr(34)};")
        self.out.append(f"    }} finally {{ W(\"{name} finally\"); }}")
        self.out.append("}")
        fn2 = self.uid("Pairs")
        self.out.append(f"static System.Collections.Generic.IEnumerator<int> {fn2}(int[] a) {{ "
                        f"foreach (var x in a) {{ yield return x; if (x % 2 == 0) yield return -x; }} }}")
        brk = self.r.randint(0, 4)
        lines = [f"int c = 0; foreach (var x in {fn}({limit})) {{ W(\"{name} got\", {self.fmt(t, 'x')}); if (++c == {brk}) break; }}",
                 f"var e = {fn}({limit + 3}).GetEnumerator(); W(\"{name} created\");",
                 f"while (e.MoveNext()) W(\"{name} manual\", {self.fmt(t, 'e.Current')});",
                 f"e.Dispose();",
                 f"var p = {fn2}(new int[] {{ {', '.join(str(self.r.randint(-9, 9)) for _ in range(self.r.randint(0, 5)))} }});",
                 f"while (p.MoveNext()) W(\"{name} pair\", p.Current.ToString());"]
        rep, where, sel, boom = self.uid("Rep"), self.uid("Where"), self.uid("Select"), self.uid("Boom")
        self.out.append(f"static System.Collections.Generic.IEnumerable<T> {rep}<T>(T x, int n) {{ for (int i = 0; i < n; i++) yield return x; }}")
        self.out.append(f"static System.Collections.Generic.IEnumerable<T> {where}<T>(System.Collections.Generic.IEnumerable<T> src, Func<T, bool> f) {{ foreach (var x in src) if (f(x)) yield return x; }}")
        self.out.append(f"static System.Collections.Generic.IEnumerable<R> {sel}<T, R>(System.Collections.Generic.IEnumerable<T> src, Func<T, R> f) {{ int i = 0; foreach (var x in src) {{ yield return f(x); i++; }} W(\"{name} selected\", i.ToString()); }}")
        self.out.append(f"static System.Collections.Generic.IEnumerable<int> {boom}(int at) {{ try {{ for (int i = 0; ; i++) {{ if (i == at) throw new InvalidOperationException(\"boom\" + i); yield return i; }} }} finally {{ W(\"{name} boom finally\"); }} }}")
        k = self.r.randint(1, 5)
        lines.append(f"foreach (var x in {sel}({where}({fn}({limit + 2}), x => {self.fmt(t, 'x')}.Length % 2 == {self.r.randint(0, 1)}), x => {self.fmt(t, 'x')} + \"!\")) W(\"{name} pipe\", x);")
        lines.append(f"foreach (var x in {rep}<char>('{self.r.choice('abc')}', {self.r.randint(0, 3)})) W(\"{name} rep\", x.ToString());")
        lines.append(f"try {{ foreach (var x in {boom}({self.r.randint(0, 4)})) W(\"{name} boom\", x.ToString()); }} catch (InvalidOperationException ex) {{ W(\"{name} caught\", ex.Message); }}")
        lines.append(f"int pairs = 0; foreach (var a in {rep}(1, {k})) foreach (var b in {fn}({self.r.randint(0, 4)})) pairs++; W(\"{name} nested\", pairs.ToString());")
        clos = self.uid("Makers")
        self.out.append(f"static System.Collections.Generic.IEnumerable<Func<int>> {clos}(int n) {{ int shared = 0; "
                        f"for (int i = 0; i < n; i++) {{ int mine = i * {self.r.randint(2, 9)}; shared += i; yield return () => mine + shared; }} }}")
        lines.append(f"{{ var fl = new System.Collections.Generic.List<Func<int>>({clos}({self.r.randint(0, 5)})); string got = \"\"; foreach (var f in fl) got += f() + \",\"; W(\"{name} makers\", got); }}")
        lines.append(f"var again = {fn}({limit}); int n1 = 0, n2 = 0; foreach (var x in again) n1++; foreach (var x in again) n2++; W(\"{name} twice\", n1.ToString(), n2.ToString());")
        self.section(name, lines)

    def s_nullable(self):
        name = self.uid("Null")
        lines = []
        for i in range(self.r.randint(4, 9)):
            t = self.r.choice(["int", "long", "double", "bool", "byte", "short", "uint"])
            a = "null" if self.chance(0.3) else self.lit(t)
            b = "null" if self.chance(0.3) else self.lit(t)
            L = f"{name}.{i} {t}"
            lines.append(f"{{ {t}? a = {a}; {t}? b = {b};")
            lines.append(f"  W(\"{L} has\", a.HasValue.ToString(), (b == null).ToString(), a.GetValueOrDefault().ToString(), NS(b ?? a));")
            if t == "bool":
                lines.append(f"  W(\"{L} ops\", NS(a & b), NS(a | b), NS(a == b), NS(!a));")
            else:
                op = self.r.choice(["+", "-", "*"])
                lines.append(f"  try {{ W(\"{L} ops\", NS(unchecked(a {op} b)), NS(a < b), NS(a == b), NS(a != b), NS(a >= b)); }}"
                             f" catch (OverflowException) {{ W(\"{L} ovf\"); }}")
                lines.append(f"  try {{ W(\"{L} div\", NS(a / b)); }} catch (DivideByZeroException) {{ W(\"{L} div0\"); }} catch (OverflowException) {{ W(\"{L} div ovf\"); }}")
                lines.append(f"  {t}? c = a; c++; W(\"{L} inc\", NS(c), NS(a));")
                if t not in ("double",):
                    lines.append(f"  W(\"{L} bits\", NS(a & b), NS(a | b), NS(a ^ b), NS(a << 3), NS(~a), NS(a % b ?? 0));".replace("NS(a % b ?? 0)", "\"-\"" ))
                lines.append(f"  {t}? d = b; d += a; W(\"{L} compound\", NS(d), NS(-a), (a ?? b ?? default({t})).ToString());")
                lines.append(f"  try {{ W(\"{L} value\", a.Value.ToString()); }} catch (InvalidOperationException) {{ W(\"{L} novalue\"); }}")
                lines.append(f"  W(\"{L} eq\", a.Equals(b).ToString(), a.Equals((object)b).ToString(), (a == {self.lit(t)}).ToString(), (a > {self.lit(t)}).ToString());")
                lines.append(f"  object o = a; W(\"{L} box\", (o == null).ToString(), o is {t} ? \"boxed\" : \"no\");")
            if t in ("int", "short", "byte"):
                other = self.r.choice(["long", "double", "int"])
                lines.append(f"  {other}? m = {'null' if self.chance(0.3) else self.lit(other)}; W(\"{L} mixed\", NS(a + m), NS(m - a), NS(a * 2), NS(3 - b), (a < m).ToString(), NS(a ?? m));")
                cases = sorted(set(self.r.randint(0 if t == "byte" else -3, 3) for _ in range(3)))
                lines.append(f"  switch (a) {{ " + " ".join(f"case {c}: W(\"{L} case {c}\"); break;" for c in cases) +
                             f" case null: W(\"{L} case null\"); break; default: W(\"{L} default\"); break; }}")
            if "nullable_casts" in self.f:
                lines.append(f"  object ob = a; {t}? back = ob as {t}?; W(\"{L} as\", NS(back));")
            lines.append("}")
        sn = self.uid("NV")
        self.types.append(f"struct {sn} {{ public int x; public string s; public override string ToString() {{ return s + x; }} }}")
        lines.append(f"{{ {sn}? p = null; W(\"{name} struct\", p.HasValue.ToString(), (p == null).ToString(), \"<\" + p + \">\");")
        lines.append(f"  p = new {sn} {{ x = {self.r.randint(-9, 9)}, s = \"v\" }}; {sn} q = p.Value; q.x++; W(\"{name} struct2\", p.Value.x.ToString(), q.x.ToString(), p.ToString(), p.GetValueOrDefault().s); }}")
        self.section(name, lines)

    def s_enums(self):
        name = self.uid("Enum")
        ename = self.uid("Kind")
        under = self.r.choice(["", " : byte", " : short", " : long", " : uint", " : sbyte"])
        vals = sorted(self.r.sample(range(0, 40), self.r.randint(2, 6)))
        members = [f"M{v}" for v in vals]
        self.types.append(f"enum {ename}{under} {{ " + ", ".join(f"{m} = {v}" for m, v in zip(members, vals)) + " }")
        lines = [f"{ename} e = {ename}.{members[0]};"]
        lines.append(f"W(\"{name} first\", e.ToString(), ((long)e).ToString());")
        for i in range(self.r.randint(3, 7)):
            pick = self.r.random()
            L = f"{name}.{i}"
            if pick < 0.3:
                lines.append(f"e = e + {self.r.randint(0, 5)}; W(\"{L} add\", e.ToString(), ((int)e).ToString());")
            elif pick < 0.5:
                lines.append(f"e = ({ename}){self.r.choice(vals + [self.r.randint(0, 45)])}; W(\"{L} cast\", e.ToString());")
            elif pick < 0.7:
                lines.append(f"W(\"{L} cmp\", (e > {ename}.{self.r.choice(members)}).ToString(), (e == {ename}.{self.r.choice(members)}).ToString());")
            else:
                lines.append(f"switch (e) {{ " + " ".join(
                    f"case {ename}.{m}: W(\"{L} sw {m}\"); break;" for m in self.r.sample(members, max(1, len(members) - 1)))
                    + f" default: W(\"{L} sw default\"); break; }}")
        lines.append(f"object box = e; W(\"{name} box\", (box is {ename}).ToString(), box.ToString(), (({ename})box == e).ToString());")
        lines.append(f"{ename}[] arr = {{ {ename}.{members[-1]}, e }}; W(\"{name} arr\", arr[0].ToString(), arr.Length.ToString());")
        if "flags_enum" in self.f:
            fname = self.uid("Flags")
            self.types.append(f"[Flags] enum {fname} {{ None = 0, R = 1, W = 2, X = 4, RW = 3 }}")
            lines.append(f"W(\"{name} flags\", ({fname}.R | {fname}.X).ToString(), (({fname})7).ToString(), (({fname})8).ToString());")
        self.section(name, lines)

    def s_switch(self):
        name = self.uid("Switch")
        lines = []
        dense = self.chance(0.5)
        cases = sorted(self.r.sample(range(-3, 12) if dense else range(-1000, 1000), self.r.randint(2, 8)))
        fn = self.uid("Pick")
        body = [f"static string {fn}(int x) {{", "    string r = \"\";", "    switch (x) {"]
        for i, c in enumerate(cases):
            body.append(f"    case {c}:")
            if i + 1 < len(cases) and self.chance(0.2):
                body.append(f"        r += \"c{c}\"; goto case {cases[i + 1]};")
            elif self.chance(0.2) and i > 0:
                body.append(f"        r += \"d{c}\"; goto default;")
            else:
                body.append(f"        r += \"{c}\"; break;")
        body.append("    default: r += \"dflt\"; break;")
        body.append("    }")
        body.append("    return r;")
        body.append("}")
        self.out.extend(body)
        probes = cases + [self.r.randint(-1100, 1100) for _ in range(3)] + [int(-2**31), 2**31 - 1]
        lines.append(f"foreach (int p in new int[] {{ {', '.join('int.MinValue' if p == -2**31 else str(p) for p in probes)} }}) W(\"{name}\", p.ToString(), {fn}(p));")
        words = self.r.sample([w for w in WORDS if "\\" not in w], self.r.randint(2, 8))
        sfn = self.uid("Word")
        sb = [f"static int {sfn}(string s) {{", "    switch (s) {"]
        for i, w in enumerate(words):
            sb.append(f"    case \"{w}\": return {i};")
        sb.append("    case null: return -2;")
        sb.append("    default: return -1;")
        sb.append("    }")
        sb.append("}")
        self.out.extend(sb)
        probes_s = [f"\"{w}\"" for w in words] + ["\"nope\"", "null"]
        lines.append(f"foreach (string p in new string[] {{ {', '.join(probes_s)} }}) W(\"{name} str\", {sfn}(p).ToString());")
        cfn = self.uid("Ch")
        chars = self.r.sample("abcxyz019", 4)
        self.out.append(f"static int {cfn}(char c) {{ switch (c) {{ " + " ".join(
            f"case '{c}': return {i};" for i, c in enumerate(chars)) + " default: return -1; } }")
        lines.append(f"foreach (char p in \"{''.join(self.r.sample('abcxyz019q', 6))}\") W(\"{name} ch\", {cfn}(p).ToString());")
        for st in self.r.sample(["byte", "sbyte", "ushort", "short", "uint", "ulong"], 2):
            sw = self.uid("Sw")
            lo, hi = RANGE[st]
            cv = sorted(set(max(lo, min(hi, self.r.choice([lo, hi, 0, 1, 2, 3, 5, 100, -1, -100, 250])))
                            for _ in range(5)))
            self.out.append(f"static int {sw}({st} v) {{ switch (v) {{ " + " ".join(
                f"case {c}: return {i};" for i, c in enumerate(cv)) + " default: return -1; } }")
            probes = ", ".join(f"({st}){c}" for c in cv + [max(lo, min(hi, 4))])
            lines.append(f"foreach ({st} p in new {st}[] {{ {probes} }}) W(\"{name} {st}\", {sw}(p).ToString());")
        lng = self.uid("Lg")
        lv = self.r.sample([0, 1, 5, 100, 2**40, -(2**35)], 3)
        self.out.append(f"static int {lng}(long v) {{ switch (v) {{ " + " ".join(
            f"case {v}L: return {i};" for i, v in enumerate(lv)) + " default: return -1; } }")
        lines.append(f"W(\"{name} long\", {lng}({lv[0]}L).ToString(), {lng}(7L).ToString(), {lng}({lv[2]}L).ToString());")
        self.section(name, lines)

    def s_control(self):
        """Loops, jumps out of try/finally, evaluation order and side effects."""
        name = self.uid("Flow")
        k = [self.r.randint(1, 9) for _ in range(8)]
        fin = self.uid("Fin")
        self.out.append(f"static int {fin}(int n) {{ int r = {k[0]}; "
                        f"for (int i = 0; i < n; i++) {{ try {{ if (i == {k[1]}) return r; if (i % {k[2]} == 0) continue; "
                        f"if (i > {k[3] + 5}) break; r = r * 3 + i; }} finally {{ r += 100; W(\"{name} fin\", i.ToString(), r.ToString()); }} }} "
                        f"return -r; }}")
        side = self.uid("Side")
        self.out.append(f"static int {side}(string tag, int v) {{ W(\"{name} side\", tag, v.ToString()); return v; }}")
        lines = [f"W(\"{name} fin result\", {fin}({self.r.randint(0, 12)}).ToString());",
                 f"int[] a = {{ {', '.join(str(self.r.randint(-5, 5)) for _ in range(4))} }}; int i = {self.r.randint(0, 1)};",
                 f"a[i++] += i * {k[4]}; a[i] = a[i++] + a[i--] * {k[5]};",
                 f"W(\"{name} order\", string.Join(\",\", a), i.ToString());",
                 f"int x = {side}(\"a\", {k[6]}) + {side}(\"b\", {k[7]}) * {side}(\"c\", 2);",
                 f"bool sc = {side}(\"d\", {self.r.randint(0, 1)}) == 1 && {side}(\"e\", 1) == 1 || {side}(\"f\", 0) == 1;",
                 f"W(\"{name} eval\", x.ToString(), sc.ToString());",
                 f"int j = {self.r.randint(0, 3)}, w = 0; while (j < {self.r.randint(3, 9)}) {{ w += j++ * ++j; }} do {{ w--; }} while (w % {self.r.randint(2, 5)} != 0);",
                 f"W(\"{name} loops\", j.ToString(), w.ToString());",
                 f"int found = -1; for (int p = 0; p < 5; p++) {{ for (int q = 0; q < 5; q++) {{ if (p * q == {self.r.randint(0, 16)}) {{ found = p * 10 + q; goto done; }} }} }} done:",
                 f"W(\"{name} goto\", found.ToString());",
                 f"string acc = \"\"; for (int p = 0, q = {self.r.randint(5, 9)}; p < q; p += 2, q--) acc += p + \":\" + q + \" \";",
                 f"W(\"{name} for\", acc);"]
        # A string switch long enough to be compiled through a hash table.
        words = [w for w in WORDS if "\\" not in w]
        sw = self.uid("Big")
        cases = self.r.sample(words, self.r.randint(7, min(12, len(words))))
        self.out.append(f"static int {sw}(string s) {{ int r = 0; switch (s) {{ " + " ".join(
            f"case \"{c}\": r += {i}; " + (f"goto case \"{cases[i + 1]}\";" if i + 1 < len(cases) and self.chance(0.2) else "break;")
            for i, c in enumerate(cases)) + " default: r = -1; break; } return r; }")
        probes = ", ".join(f"\"{w}\"" for w in self.r.sample(words, 6)) + ", null"
        lines.append(f"foreach (string p in new string[] {{ {probes} }}) W(\"{name} big\", {sw}(p).ToString());")
        self.section(name, lines)

    def s_generic_values(self):
        """Primitive values through generic code, boxes and struct pairs."""
        name = self.uid("GVal")
        box, pair = self.uid("Box"), self.uid("Pair")
        self.types.append(f"class {box}<T> {{ public T item; public T[] many = new T[2]; "
                          f"public {box}(T t) {{ item = t; many[1] = t; }} "
                          f"public bool Same(T other) {{ return item.Equals(other); }} "
                          f"public override string ToString() {{ return \"<\" + item + \",\" + many[0] + \">\"; }} }}")
        self.types.append(f"struct {pair}<A, B> {{ public A a; public B b; "
                          f"public {pair}<B, A> Swap() {{ return new {pair}<B, A> {{ a = b, b = a }}; }} "
                          f"public override string ToString() {{ return a + \"/\" + b; }} }}")
        self.out.append(f"static T Max{name}<T>(T x, T y) where T : IComparable<T> {{ return x.CompareTo(y) >= 0 ? x : y; }}")
        self.out.append(f"static string Kind{name}(object o) {{ return o == null ? \"null\" : o is int ? \"int\" : o is long ? \"long\" : "
                        f"o is double ? \"double\" : o is string ? \"string\" : o is char ? \"char\" : o is bool ? \"bool\" : o is byte ? \"byte\" : \"other\"; }}")
        lines = []
        scope = self.new_scope(lines, per_type=2)
        for i, t in enumerate(self.r.sample(INTS + ["double", "bool", "string"], self.r.randint(3, 6))):
            a, b = self.var(scope, t), self.var(scope, t)
            L = f"{name}.{i} {t}"
            show = (lambda e: self.fmt(t, e)) if t not in ("float", "double") else (lambda e: f"F({e})")
            lines.append(f"{{ var bx = new {box}<{t}>({a}); W(\"{L} box\", bx.Same({b}).ToString(), bx.ToString() == \"\" ? \"-\" : {show('bx.many[1]')}, {show('bx.many[0]')});")
            if t != "bool" and t != "string":
                lines.append(f"  W(\"{L} max\", {show(f'Max{name}({a}, {b})')});")
            lines.append(f"  object o = {a}; W(\"{L} kind\", Kind{name}(o), o.Equals({b}).ToString(), ({t})o == {b} ? \"eq\" : \"ne\");")
            lines.append(f"  try {{ long l = (long)o; W(\"{L} unbox long\", l.ToString()); }} catch (InvalidCastException) {{ W(\"{L} cast\"); }} catch (NullReferenceException) {{ W(\"{L} nullref\"); }}")
            u = self.r.choice(["int", "string", "double", "char"])
            lines.append(f"  var p = new {pair}<{t}, {u}> {{ a = {a}, b = {self.var(scope, u)} }}; var q = p; q.a = {b}; var sw = p.Swap();")
            lines.append(f"  W(\"{L} pair\", {show('p.a')}, {show('q.a')}, {self.fmt(u, 'sw.a')}); }}")
        self.section(name, lines)

    def s_generic_base(self):
        name = self.uid("GBase")
        g, leaf = self.uid("G"), self.uid("Leaf")
        self.types.append(f"class {g}<T> {{ public T val; public virtual string Show() {{ return \"G\" + val; }} "
                          f"public string Call() {{ return Show(); }} }}")
        self.types.append(f"class {leaf} : {g}<int> {{ public override string Show() {{ return \"L\" + (val + 1); }} }}")
        self.section(name, [f"{g}<int> x = new {leaf}(); x.val = {self.r.randint(0, 99)};",
                            f"W(\"{name}\", x.Show(), x.Call(), (x is {leaf}).ToString());"])

    def program(self):
        kinds = [self.s_arith, self.s_arith, self.s_strings, self.s_structs, self.s_dispatch,
                 self.s_arrays, self.s_exceptions, self.s_exceptions, self.s_closures,
                 self.s_iterators, self.s_nullable, self.s_enums, self.s_switch, self.s_control,
                 self.s_generic_values]
        if "generic_base" in self.f:
            kinds.append(self.s_generic_base)
        for _ in range(self.r.randint(4, 8)):
            self.r.choice(kinds)()
        asked = self.f - ALWAYS
        p = [f"// Generated from seed {self.seed}" + (f" with {', '.join(sorted(asked))}" if asked else ""),
             "using System;", "using static H;", ""]
        p.extend(self.types)
        p.append("")
        p.append("static class H {")
        helpers = [
            "static void W(params string[] parts) { Console.WriteLine(string.Join(\" \", parts)); }",
            # Mono's "R" gives 15 digits whenever its own (inexact) parser reads them back as the
            # value, so a double's exact text is "G17".
            "static string F(double d) { return d.ToString(\"G17\"); }",
            "static string F(float f) { return f.ToString(\"R\"); }",
            "static string Q(string s) { return s == null ? \"null\" : \"[\" + s + \"]\"; }",
            "static string NS<T>(T? v) where T : struct { return v.HasValue ? v.Value.ToString() : \"null\"; }",
            "static string NS(string s) { return s; }",
            "static string NS(bool b) { return b.ToString(); }",
            "static T Id<T>(T v) { return v; }",
            "static string Ascii(string s) { var b = new System.Text.StringBuilder(); "
            "foreach (char c in s) if (c < 128) b.Append(c); return b.ToString(); }",
            "static object NoSurrogate(char c) { return char.IsSurrogate(c) ? (object)(int)c : c; }",
            "static string Msg(Exception e) { return e is DivideByZeroException ? \"div0\" : "
            "e is OverflowException ? \"ovf\" : e.Message + (e.InnerException != null ? \" <- \" + Msg(e.InnerException) : \"\"); }",
        ]
        p.extend("    public " + h for h in helpers)
        p.append("}")
        p.append("")
        p.append("public static class Program {")
        p.extend("    " + x for x in self.out)
        p.append("    public static void Main() {")
        for s in self.sections:
            p.append(f"        {s}();")
        p.append("        W(\"done\");")
        p.append("    }")
        p.append("}")
        return "\n".join(p) + "\n"


def generate(seed, features=()):
    unknown = set(features) - set(FEATURES)
    if unknown:
        raise ValueError("unknown features: " + ", ".join(sorted(unknown)))
    return Gen(seed, features).program()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter,
                                 epilog="features:\n" + "\n".join(f"  {k:22} {v}" for k, v in sorted(FEATURES.items())))
    ap.add_argument("seed", type=int)
    ap.add_argument("--feature", action="append", default=[], choices=sorted(FEATURES))
    args = ap.parse_args()
    sys.stdout.write(generate(args.seed, args.feature))


if __name__ == "__main__":
    main()
