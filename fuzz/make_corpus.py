#!/usr/bin/env python3
"""Writes the state fuzzers' seed corpus into fuzz/corpus: every plug-in's valid states, whole
component states as the framework's VST 3 wrapper writes them (the plug-in's block and the
wrapper's trailer) with bits of their trailers flipped, and the malformed blocks a host may hand
over. Each seed starts with the mode byte the fuzz targets read: 0 = the component state as it is,
1 = XML text that the target wraps in a well-formed binary XML block and the wrapper's trailer."""

import pathlib
import struct

DECLARATION = '<?xml version="1.0" encoding="UTF-8"?> '


def binary_block(text, length=None):
    data = text.encode("utf-8")
    size = len(data) if length is None else length
    return b"VC2!" + struct.pack("<i", size) + data + b"\0"


# The wrapper's private tree (ValueTree::writeToStream): type "JUCEPrivateData", one property
# "Bypass" holding a boolean, no children.
def private_tree(bypass=False):
    return (b"JUCEPrivateData\0" + b"\x01\x01" + b"Bypass\0" + b"\x01\x01" +
            (b"\x02" if bypass else b"\x03") + b"\x00")


def component_state(text, bypass=False):
    tree = private_tree(bypass)
    return (binary_block(text) + b"\0" * 8 + tree + struct.pack("<Q", len(tree)) +
            b"JUCEPrivateData")


def flipped_trailers(state):
    """The state with one bit of its trailer flipped: every bit of the tree's size, the lowest and
    the highest bit of every byte of the tree and the marker."""
    size_field = len(state) - 15 - 8
    tree = size_field - len(private_tree())
    for byte in range(tree, len(state)):
        bits = range(8) if size_field <= byte < size_field + 8 else (0, 7)
        for bit in bits:
            flipped = bytearray(state)
            flipped[byte] ^= 1 << bit
            yield f"{byte - tree}-{bit}", bytes(flipped)


def sorvane(input_gain="1.0", output_gain="1.0", version="1.0", root="SorvaneParameters"):
    attributes = ""
    if input_gain is not None:
        attributes += f' inputGain="{input_gain}"'
    if output_gain is not None:
        attributes += f' outputGain="{output_gain}"'
    if version is not None:
        attributes += f' version="{version}"'
    return f"{DECLARATION}<{root}{attributes}/>"


def store(root, children):
    inner = "".join(
        f'<PARAM id="{i}"/>' if v is None else f'<PARAM id="{i}" value="{v}"/>'
        for i, v in children)
    return f"{DECLARATION}<{root}>{inner}</{root}>"


def kestrum(input_gain="0.0", output_gain="0.0", root="PARAMS"):
    return store(root, [("inputGain", input_gain), ("outputGain", output_gain)])


ONDREL_IDS = ["lowShelfGain", "bell500Gain", "bell3500Gain", "highShelfGain"]


def ondrel(values=("0.0", "0.0", "0.0", "0.0"), root="PARAMETERS"):
    return store(root, list(zip(ONDREL_IDS, values)))


def short_name(index):
    """Distinct attribute names, as short as they can be: a letter, then the index in base 62."""
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    characters = letters + "0123456789"
    name = letters[index % len(letters)]
    rest = index // len(letters)
    while rest > 0:
        name += characters[rest % len(characters)]
        rest //= len(characters)
    return name


def crowded_root(root, count, child):
    """A root element with `count` empty attributes and one child: near the most attributes a
    state may hold, in about 54 kB, within the largest state."""
    attributes = "".join(f' {short_name(i)}=""' for i in range(count))
    return f"{DECLARATION}<{root}{attributes}>{child}</{root}>"


TEXTS = {
    # Valid states, as each plug-in saves them.
    "sorvane-default": sorvane(),
    "sorvane-set": sorvane("3.981071710586548", "0.5011872053146362"),
    "kestrum-default": kestrum(),
    "kestrum-set": kestrum("12.34000015258789", "-6.5"),
    "ondrel-default": ondrel(),
    "ondrel-set": ondrel(("3.140000104904175", "-9.0", "9.0", "-4.5")),
    # Values out of range, or not numbers at all.
    "sorvane-input-100": sorvane("100"),
    "sorvane-input-negative": sorvane("-3", "0.1"),
    "sorvane-output-10": sorvane(output_gain="10"),
    "sorvane-nan": sorvane("nan", "NaN"),
    "sorvane-inf": sorvane("inf", "-Infinity"),
    "sorvane-huge": sorvane("1e39", "-1e400"),
    "sorvane-text": sorvane("loud", ""),
    "sorvane-missing": sorvane(output_gain=None, version=None),
    "sorvane-version-2": sorvane(version="2.0"),
    "sorvane-lower-case-root": sorvane(root="sorvaneparameters"),
    "sorvane-capital-attribute": f'{DECLARATION}<SorvaneParameters InputGain="4.0"/>',
    "kestrum-out-of-range": kestrum("30", "-30"),
    "kestrum-nan": kestrum("nan", "-nan"),
    "kestrum-inf": kestrum("inf", "-inf"),
    "kestrum-huge": kestrum("3.5e38", "-1e39"),
    "kestrum-no-value": kestrum(None, None),
    "kestrum-lower-case-root": kestrum(root="params"),
    "kestrum-one-child": store("PARAMS", [("outputGain", "-3.0")]),
    "kestrum-duplicates": store("PARAMS", [("inputGain", "5"), ("inputGain", "nan"),
                                           ("inputGain", "7")]),
    "ondrel-out-of-range": ondrel(("12", "-12", "1e9", "-inf")),
    "ondrel-nan": ondrel(("nan", "NAN", "-nan", "0")),
    "ondrel-some-children": store("PARAMETERS", [("bell500Gain", "2.5")]),
    "ondrel-no-value": ondrel((None, None, None, None)),
    "ondrel-other-elements": f'{DECLARATION}<X><Y id="bell500Gain" value="3"/>'
                             f'<PARAM value="1"/><PARAM id="unknown" value="2"/></X>',
    "nested": f'{DECLARATION}<PARAMS><PARAM id="inputGain" value="1"><PARAM id="outputGain" '
              f'value="-1"/></PARAM></PARAMS>',
    "not-xml": "inputGain=3 outputGain=2",
    "processing-instruction-in-element": "<a><b=<?x?> t<c",
    "cut-off": kestrum()[:-12],
    # Near the most attributes a state may hold, with parameters missing: the store's save adds
    # them, and must still load again.
    "kestrum-crowded-root": crowded_root("PARAMS", 8190, '<PARAM id="inputGain" value="6"/>'),
    "ondrel-crowded-root": crowded_root("PARAMETERS", 8186,
                                        '<PARAM id="lowShelfGain" value="6"/>'),
    # Raw characters that the framework's writer escapes: the save is four times larger.
    "kestrum-raw-greater-than": store("PARAMS", [("inputGain", "6")]).replace(
        "<PARAM ", '<PARAM extra="' + ">" * 16000 + '" '),
}

# Text that is not valid UTF-8: a lead byte with no continuation before the block's end.
RAW_TEXTS = {
    "invalid-utf8-at-end": b"<P>\xff",
    "invalid-utf8-in-attribute": DECLARATION.encode() + b'<PARAMS><PARAM id="\xff\xff"/></PARAMS>',
}

BLOCKS = {
    "empty": b"",
    "eight-bytes": b"VC2!\x05\x00\x00\x00",
    "other-magic": b"VC1!" + binary_block(sorvane())[4:],
    "length-zero": binary_block(kestrum(), 0),
    "length-negative": binary_block(ondrel(), -5),
    "length-top-bit": binary_block(sorvane(), -0x7FFFFFFF),
    "length-beyond-block": binary_block(sorvane(), 100000),
    "length-short": binary_block(kestrum(), 20),
    "no-terminator": binary_block(ondrel())[:-1],
}


def main():
    corpus = pathlib.Path(__file__).resolve().parent / "corpus"
    corpus.mkdir(exist_ok=True)
    for old in corpus.iterdir():
        old.unlink()
    for name, text in TEXTS.items():
        (corpus / f"{name}.xml").write_bytes(b"\x01" + text.encode("utf-8"))
        (corpus / f"{name}.block").write_bytes(b"\x00" + binary_block(text))
    for name, text in RAW_TEXTS.items():
        (corpus / f"{name}.xml").write_bytes(b"\x01" + text)
    for name, block in BLOCKS.items():
        (corpus / f"{name}.block").write_bytes(b"\x00" + block)
    for plugin in ("sorvane", "kestrum", "ondrel"):
        for name in (f"{plugin}-default", f"{plugin}-set"):
            for bypass in (False, True):
                state = component_state(TEXTS[name], bypass)
                suffix = "-bypassed" if bypass else ""
                (corpus / f"{name}{suffix}.state").write_bytes(b"\x00" + state)
        for flip, state in flipped_trailers(component_state(TEXTS[f"{plugin}-default"])):
            (corpus / f"{plugin}-trailer-flip-{flip}.state").write_bytes(b"\x00" + state)


if __name__ == "__main__":
    main()
