#!/usr/bin/env python3
"""Every operator text has its English.

Runs lupdate over src/ into a copy of translations/krvset_en.ts and fails on
- an entry left unfinished (a new text without its English), and
- a Chinese string literal in the sources that lupdate did not find: a text shown without going
  through the translation (QT_TRANSLATE_NOOP, QCoreApplication::translate or tr).
Fix: cmake --build build --target update_translations, then write the English of each new entry.

usage: translation_check.py LUPDATE SOURCE_DIR TS WORK_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET


def literals(text):
    """The string literals of a C++ source, comments left out (raw strings are not used here)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            i = text.find('\n', i)
            i = n if i < 0 else i
        elif text.startswith('/*', i):
            i = text.find('*/', i + 2)
            i = n if i < 0 else i + 2
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == '\\' else 1
            i = j + 1
        elif c == '"':
            line, buf, j = text.count('\n', 0, i) + 1, [], i
            # Literals side by side are one text ("abc" "def"), as the compiler and lupdate take them.
            while j < n and text[j] == '"':
                j += 1
                while j < n and text[j] != '"':
                    if text[j] == '\\' and j + 1 < n:
                        buf.append({'n': '\n', 't': '\t', '"': '"', '\\': '\\'}.get(text[j + 1], text[j + 1]))
                        j += 2
                    else:
                        buf.append(text[j])
                        j += 1
                j += 1
                k = j
                while k < n and text[k] in ' \t\r\n':
                    k += 1
                if k < n and text[k] == '"':
                    j = k
            out.append((line, ''.join(buf)))
            i = j
        else:
            i += 1
    return out


def main():
    lupdate, src, ts, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    copy = os.path.join(work, os.path.basename(ts))
    shutil.copy(ts, copy)
    run = subprocess.run([lupdate, '-locations', 'none', '-no-obsolete', '-silent', '-extensions', 'cpp,h',
                          src, '-ts', copy], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit('lupdate failed (%d):\n%s%s' % (run.returncode, run.stdout, run.stderr))

    problems = []
    sources = set()
    for context in ET.parse(copy).getroot().iter('context'):
        name = context.findtext('name')
        for message in context.iter('message'):
            source = message.findtext('source') or ''
            sources.add(source)
            translation = message.find('translation')
            if translation is None or translation.get('type') == 'unfinished' or not (translation.text or ''):
                problems.append('no English: [%s] %r' % (name, source))
    if not sources:
        sys.exit('lupdate found no text in %s' % src)

    han = re.compile('[\u3000-\u9fff\uff00-\uffef]')
    for root, _, files in os.walk(src):
        for f in sorted(files):
            if not f.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(root, f)
            with open(path, encoding='utf-8') as fh:
                for line, literal in literals(fh.read()):
                    if han.search(literal) and literal not in sources:
                        problems.append('not translated: %s:%d %r' % (os.path.relpath(path, src), line, literal))
    if problems:
        print('\n'.join(problems))
        print('\n%d problem(s). Wrap each text in QT_TRANSLATE_NOOP / QCoreApplication::translate / tr, run '
              'the update_translations target and write the English in %s.' % (len(problems), ts))
        sys.exit(1)
    print('%d texts, all translated' % len(sources))


if __name__ == '__main__':
    main()
