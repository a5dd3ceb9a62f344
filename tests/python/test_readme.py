"""The README's Python examples run as written against the installed package."""

import re
from pathlib import Path

import pytest

README = (Path(__file__).resolve().parents[2] / "README.md").read_text()
BLOCKS = re.findall(r"```python\n(.*?)```", README, re.S)


def test_readme_python_examples_run():
    pytest.importorskip("cryptography.hazmat.primitives.asymmetric.mldsa")
    assert len(BLOCKS) >= 2
    namespace: dict = {}
    for block in BLOCKS:  # later blocks use the import of the first
        exec(compile(block, "README.md", "exec"), namespace)
