"""What the distributions carry: licence files and their metadata, in the wheel and in the sdist."""

import re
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


# What builds, test runs and benchmarks leave in a checkout, one file of each kind: none of it may reach the
# sdist. GENERATED_PATH says what counts as generated when the tree is copied for the test.
PLANTED = ["build/cp311-abi3-linux_x86_64/CMakeCache.txt", "build-test/components/sha2/libkv_sha2.a",
           "build-py/kelvarin.abi3.so", "kelvarin.abi3.so", "module/kelvarin.pyd", "components/sha2/sha512.o",
           "dist/kelvarin-0.1.0-cp311-abi3-linux_x86_64.whl", "bench.json", "bench.png",
           "python/kelvarin_cli/__pycache__/bench.cpython-311.pyc", "tests/python/__pycache__/conftest.cpython-311.pyc",
           ".pytest_cache/v/cache/nodeids", "python/kelvarin.egg-info/PKG-INFO"]
GENERATED_PATH = re.compile(r"(^|/)(build[^/]*|dist|__pycache__|\.pytest_cache|[^/]*\.egg-info|venv[^/]*)/"
                            r"|\.(so|pyd|o|a|whl|pyc)$|^bench\.(json|png)$")


def test_sdist_holds_the_sources_and_nothing_generated(tmp_path):
    pytest.importorskip("scikit_build_core")
    # A copy of the tree without what was generated in it, then one generated file of each kind planted back.
    tree = tmp_path / "tree"
    sources = {p.relative_to(ROOT).as_posix() for p in ROOT.rglob("*")
               if p.is_file() and not p.relative_to(ROOT).as_posix().startswith(".git/") and p.name != ".git"}
    sources = {s for s in sources if not GENERATED_PATH.search(s)}
    for rel in sources:
        (tree / rel).parent.mkdir(parents=True, exist_ok=True)
        # Read and written: shutil's copies call CopyFile2 on Windows, which wine lacks.
        (tree / rel).write_bytes((ROOT / rel).read_bytes())
    for rel in PLANTED:
        assert GENERATED_PATH.search(rel), rel
        (tree / rel).parent.mkdir(parents=True, exist_ok=True)
        (tree / rel).write_bytes(b"generated")
    out = subprocess.run(
        [sys.executable, "-c", "import sys; from scikit_build_core.build import build_sdist; print(build_sdist(sys.argv[1]))",
         str(tmp_path / "sdist")], cwd=tree, capture_output=True, text=True)
    assert out.returncode == 0, out.stderr
    name = out.stdout.strip().splitlines()[-1]
    with tarfile.open(tmp_path / "sdist" / name) as tar:
        members = {m.name.split("/", 1)[1] for m in tar.getmembers() if m.isfile() and "/" in m.name}
        pkg_info = tar.extractfile(f"{name.removesuffix('.tar.gz')}/PKG-INFO").read().decode()
    # Nothing generated; everything else of the tree, which is what building and testing need.
    assert sorted(m for m in members if GENERATED_PATH.search(m)) == []
    assert sorted(sources - members) == []
    assert members - sources == {"PKG-INFO"}
    # Among them, named: the build, the licences, the vectors with their provenance, the tools the tests rerun.
    assert {"pyproject.toml", "CMakeLists.txt", "module/kelvarin.cpp", "module/kelvarin.pyi", "common/families.def",
            "cmake/toolchains/aarch64-linux-gnu.cmake", "tests/python/conftest.py", "tools/bench_readme.py",
            "tools/gen_f1600x4_avx2.py"} <= members
    assert set(LICENCE_FILES) <= members
    for folder in (ROOT / "tests" / "vectors").iterdir():
        if folder.is_dir():
            assert f"tests/vectors/{folder.name}/PROVENANCE.md" in members
    for pattern in WYCHEPROOF_GLOBS:
        assert {p.relative_to(ROOT).as_posix() for p in ROOT.glob(pattern)} <= members
    assert "License-Expression: MIT AND Apache-2.0" in pkg_info
