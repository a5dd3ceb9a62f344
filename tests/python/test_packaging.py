"""What the distributions carry: licence files and their metadata, in the wheel and in the sdist."""

import subprocess
import sys
import tarfile
import tomllib
from importlib.metadata import distribution
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
LICENCE_FILES = ["LICENSE", "LICENSES/BearSSL-MIT.txt", "LICENSES/Wycheproof-Apache-2.0.txt"]
WYCHEPROOF_GLOBS = ["tests/vectors/ed25519/wycheproof_*.json", "tests/vectors/rsa/wycheproof_*.json",
                    "tests/vectors/mldsa/wycheproof/*.json"]


def test_licence_notices_cover_what_ships():
    bearssl = (ROOT / "LICENSES/BearSSL-MIT.txt").read_text()
    assert "Thomas Pornin" in bearssl and "Permission is hereby granted" in bearssl
    apache = (ROOT / "LICENSES/Wycheproof-Apache-2.0.txt").read_text()
    assert "Apache License" in apache and "Version 2.0" in apache and "END OF TERMS AND CONDITIONS" in apache
    for pattern in WYCHEPROOF_GLOBS:  # every Wycheproof file the notice names exists, and none is unnamed
        assert list(ROOT.glob(pattern)) and pattern in apache
    named = {p for pattern in WYCHEPROOF_GLOBS for p in ROOT.glob(pattern)}
    assert named == set(ROOT.glob("tests/vectors/**/*wycheproof*.json")) | set(
        ROOT.glob("tests/vectors/**/wycheproof/*.json"))


def test_installed_wheel_carries_licences_and_metadata():
    dist = distribution("kelvarin")
    meta = dist.metadata
    project = tomllib.loads((ROOT / "pyproject.toml").read_text())["project"]
    assert dist.version == project["version"]
    assert meta["License-Expression"] == "MIT AND Apache-2.0"
    assert sorted(meta.get_all("License-File")) == sorted(LICENCE_FILES)
    # The wheel's own record (RECORD) lists each licence file, with the text of the source tree.
    recorded = {f.as_posix(): f for f in dist.files or []}
    for name in LICENCE_FILES:
        key = f"kelvarin-{dist.version}.dist-info/licenses/{name}"
        assert key in recorded, sorted(recorded)
        assert Path(dist.locate_file(recorded[key])).read_bytes() == (ROOT / name).read_bytes()
    classifiers = set(meta.get_all("Classifier"))
    assert {f"Programming Language :: Python :: 3.{minor}" for minor in range(11, 15)} <= classifiers
    assert {"Typing :: Typed", "Operating System :: POSIX :: Linux",
            "Operating System :: Microsoft :: Windows"} <= classifiers
    assert not any(c.startswith("License ::") for c in classifiers)  # the expression says it
    assert "post-quantum" in meta["Keywords"].split(",")


def test_sdist_carries_licences_and_the_wycheproof_vectors(tmp_path):
    pytest.importorskip("scikit_build_core")
    out = subprocess.run(
        [sys.executable, "-c", "import sys; from scikit_build_core.build import build_sdist; print(build_sdist(sys.argv[1]))",
         str(tmp_path)], cwd=ROOT, capture_output=True, text=True)
    assert out.returncode == 0, out.stderr
    name = out.stdout.strip().splitlines()[-1]
    with tarfile.open(tmp_path / name) as tar:
        members = {m.name.split("/", 1)[1] for m in tar.getmembers() if "/" in m.name}
        pkg_info = tar.extractfile(f"{name.removesuffix('.tar.gz')}/PKG-INFO").read().decode()
    assert set(LICENCE_FILES) <= members
    for pattern in WYCHEPROOF_GLOBS:
        assert {p.relative_to(ROOT).as_posix() for p in ROOT.glob(pattern)} <= members
    assert "License-Expression: MIT AND Apache-2.0" in pkg_info
