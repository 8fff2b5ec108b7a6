#!/usr/bin/env python3
"""The user guide as one HTML page that any browser opens, pictures included.

    scripts/guide_html.py OUTPUT.html GUIDE.md [APPENDIX.md ...]

Reads the Markdown the documentation is written in (headings, paragraphs, lists nested by two
spaces, pipe tables, fenced code, block quotes, pictures, links, `code`, **bold**, *italic*) and
writes one page: the guide, then each appendix. Pictures are put into the page as data: addresses,
so the page needs no folder beside it. A link to one of the files given becomes a link inside the
page; a link to any other .md file becomes its text alone, since that file does not ship. The same
input gives the same bytes. A link to a heading that does not exist, or a picture that does not,
is an error.
"""
import base64
import html
import os
import re
import sys
import unicodedata

MIME = {".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg", ".gif": "image/gif", ".svg": "image/svg+xml"}
STYLE = """
body { font-family: "Microsoft YaHei", "Segoe UI", sans-serif; line-height: 1.6; max-width: 60em;
       margin: 2em auto; padding: 0 1em; color: #1f2328; }
h1, h2, h3, h4 { line-height: 1.3; } h2 { border-bottom: 1px solid #d0d7de; padding-bottom: .2em; margin-top: 2em; }
code, pre { font-family: Consolas, monospace; background: #f3f4f6; border-radius: 3px; }
code { padding: 0 .2em; } pre { padding: .6em 1em; overflow-x: auto; }
table { border-collapse: collapse; margin: 1em 0; } th, td { border: 1px solid #d0d7de; padding: .3em .6em; text-align: left; vertical-align: top; }
img { max-width: 100%; border: 1px solid #d0d7de; }
blockquote { margin: 1em 0; padding: 0 1em; border-left: 4px solid #d0d7de; color: #59636e; }
section.appendix { border-top: 3px double #d0d7de; margin-top: 3em; }
"""


def slug(text):
    """The anchor of a heading as GitHub makes it: letters, digits, '-', '_' kept, spaces to '-'."""
    text = re.sub(r"<[^>]*>", "", text).lower()
    kept = [c for c in text if c in " -_" or unicodedata.category(c)[0] in "LMN"]
    return "".join(kept).replace(" ", "-")


def is_cjk(c):
    return "\u2e80" <= c <= "\u9fff" or "\uff00" <= c <= "\uffef" or "\u3000" <= c <= "\u303f"


def join_lines(lines):
    """Lines of one paragraph; no blank between two lines that meet in Chinese text."""
    out = ""
    for line in (l.strip() for l in lines):
        if out and not (is_cjk(out[-1]) and line and is_cjk(line[0])):
            out += " "
        out += line
    return out


class Page:
    def __init__(self, sources):
        self.sources = sources                    # paths of the documents, the guide first
        self.targets = {}                          # file name -> anchor of its first heading
        self.used = set()

    def anchor(self, text):
        base = slug(text)
        name, n = base, 0
        while name in self.used:
            n += 1
            name = f"{base}-{n}"
        self.used.add(name)
        return name

    def picture(self, folder, src):
        path = os.path.normpath(os.path.join(folder, src))
        with open(path, "rb") as f:
            data = base64.b64encode(f.read()).decode("ascii")
        return f"data:{MIME[os.path.splitext(path)[1].lower()]};base64,{data}"

    def link(self, url):
        """The address a link goes to in the page; None when it leads to nothing that ships."""
        if re.match(r"^[a-z]+:", url) or url.startswith("#"):
            return url
        name, _, fragment = url.partition("#")
        base = os.path.basename(name)
        if base in self.targets:
            return "#" + (fragment or self.targets[base])
        return None if name.endswith(".md") else url

    def inline(self, text, folder):
        codes = []

        def keep_code(m):
            codes.append("<code>" + html.escape(m.group(1), quote=False) + "</code>")
            return f"\x00{len(codes) - 1}\x00"

        text = re.sub(r"`([^`]+)`", keep_code, text)
        text = html.escape(text, quote=False)

        def image(m):
            return f'<img alt="{html.escape(m.group(1))}" src="{self.picture(folder, m.group(2))}">'

        def link(m):
            target = self.link(html.unescape(m.group(2)))
            return m.group(1) if target is None else f'<a href="{html.escape(target)}">{m.group(1)}</a>'

        text = re.sub(r"!\[([^\]]*)\]\(([^)\s]+)\)", image, text)
        text = re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)", link, text)
        text = re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", text)
        text = re.sub(r"(?<![\w*])\*([^*\s][^*]*?)\*(?![\w*])", r"<em>\1</em>", text)
        return re.sub(r"\x00(\d+)\x00", lambda m: codes[int(m.group(1))], text)

    def blocks(self, lines, folder):
        out, i = [], 0
        item = re.compile(r"^( *)([-*]|\d+\.) +(.*)$")
        while i < len(lines):
            line = lines[i]
            if not line.strip():
                i += 1
            elif line.startswith("```"):
                j = i + 1
                while j < len(lines) and not lines[j].startswith("```"):
                    j += 1
                out.append("<pre><code>" + html.escape("\n".join(lines[i + 1:j]), quote=False) + "</code></pre>")
                i = j + 1
            elif m := re.match(r"^(#{1,6}) +(.*?) *#*$", line):
                level, text = len(m.group(1)), self.inline(m.group(2), folder)
                out.append(f'<h{level} id="{self.anchor(text)}">{text}</h{level}>')
                i += 1
            elif line.startswith(">"):
                j = i
                while j < len(lines) and lines[j].startswith(">"):
                    j += 1
                inner = [re.sub(r"^> ?", "", l) for l in lines[i:j]]
                out.append("<blockquote>" + self.blocks(inner, folder) + "</blockquote>")
                i = j
            elif line.startswith("|") and i + 1 < len(lines) and re.match(r"^\|[\s:|-]+\|?$", lines[i + 1]):
                j = i + 2
                while j < len(lines) and lines[j].startswith("|"):
                    j += 1
                cells = lambda l: [c.strip() for c in l.strip().strip("|").split("|")]
                head = "".join(f"<th>{self.inline(c, folder)}</th>" for c in cells(line))
                body = "".join("<tr>" + "".join(f"<td>{self.inline(c, folder)}</td>" for c in cells(l)) + "</tr>"
                               for l in lines[i + 2:j])
                out.append(f"<table><thead><tr>{head}</tr></thead><tbody>{body}</tbody></table>")
                i = j
            elif m := item.match(line):
                i = self.list_block(lines, i, len(m.group(1)), folder, out)
            else:
                j = i
                while (j < len(lines) and lines[j].strip() and not item.match(lines[j])
                       and not re.match(r"^(#|```|>|\|)", lines[j])):
                    j += 1
                out.append("<p>" + self.inline(join_lines(lines[i:j]), folder) + "</p>")
                i = j
        return "\n".join(out)

    def list_block(self, lines, i, indent, folder, out):
        """A list whose items stand at this indent; returns the index after it."""
        marker = re.compile(r"^ {%d}([-*]|\d+\.) +(.*)$" % indent)
        ordered = marker.match(lines[i]).group(1)[0].isdigit()
        items = []
        while i < len(lines):
            m = marker.match(lines[i])
            if not m:
                break
            body, i = [m.group(2)], i + 1
            # The item's own lines: indented deeper, or blank lines followed by such.
            while i < len(lines):
                if lines[i].strip() and len(lines[i]) - len(lines[i].lstrip()) > indent:
                    body.append(lines[i][indent + 2:] if lines[i].startswith(" " * (indent + 2)) else lines[i].lstrip())
                    i += 1
                elif not lines[i].strip() and i + 1 < len(lines) and (
                        len(lines[i + 1]) - len(lines[i + 1].lstrip()) > indent and lines[i + 1].strip()):
                    body.append("")
                    i += 1
                else:
                    break
            items.append(body)
            # A blank line between two items of the same list does not end it.
            if i + 1 < len(lines) and not lines[i].strip() and marker.match(lines[i + 1]):
                i += 1
        tag = "ol" if ordered else "ul"
        rendered = []
        for body in items:
            if len(body) == 1 or not any(not l.strip() or re.match(r"^ *([-*]|\d+\.) ", l) for l in body[1:]):
                rendered.append("<li>" + self.inline(join_lines(body), folder) + "</li>")
            else:
                inner = self.blocks(body, folder)
                if inner.startswith("<p>") and inner.count("<p>") == 1:
                    inner = inner[3:].replace("</p>", "", 1)
                rendered.append("<li>" + inner + "</li>")
        out.append(f"<{tag}>" + "".join(rendered) + f"</{tag}>")
        return i

    def render(self):
        texts = []
        for path in self.sources:
            with open(path, encoding="utf-8") as f:
                lines = f.read().splitlines()
            texts.append(lines)
            first = next((l for l in lines if l.startswith("#")), "# " + os.path.basename(path))
            self.targets[os.path.basename(path)] = slug(self.inline(re.sub(r"^#+ *", "", first), "."))
        parts = []
        title = ""
        for n, (path, lines) in enumerate(zip(self.sources, texts)):
            body = self.blocks(lines, os.path.dirname(path))
            if n == 0:
                title = re.sub(r"<[^>]*>", "", re.search(r"<h1[^>]*>(.*?)</h1>", body).group(1))
                parts.append(body)
            else:
                parts.append(f'<section class="appendix">\n{body}\n</section>')
        return ("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                f"<title>{title}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
                + "\n".join(parts) + "\n</body>\n</html>\n")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    page = Page(sys.argv[2:]).render()
    anchors = set(re.findall(r' id="([^"]*)"', page))
    dead = sorted({h for h in re.findall(r' href="#([^"]*)"', page) if h not in anchors})
    if dead:
        sys.exit("guide_html.py: links to no heading: " + ", ".join("#" + h for h in dead))
    with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
