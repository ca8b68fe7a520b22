// Runs before the game's main: the saves folder is an IndexedDB-backed file
// system, read in before the store opens; written back after every committed
// change (Module.ymSyncSaves, called by the store) and when the page is hidden
// or closed.
var YM_SAVES = '/home/web_user/.local/share/yardmaster';
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdirTree(YM_SAVES);
  FS.mount(IDBFS, {}, YM_SAVES);
  addRunDependency('ym-saves');
  FS.syncfs(true, function (err) {
    if (err) { Module.ymSavesFailed = true; console.error('saves: cannot read the browser storage: ' + err); }
    removeRunDependency('ym-saves');
  });
});
Module.ymSyncing = false;
Module.ymSyncAgain = false;
Module.ymSyncSaves = function () {
  if (Module.ymSyncing) { Module.ymSyncAgain = true; return; }
  Module.ymSyncing = true;
  FS.syncfs(false, function (err) {
    Module.ymSyncing = false;
    if (err) { Module.ymSavesFailed = true; console.error('saves: cannot write the browser storage: ' + err); }
    if (Module.ymSyncAgain) { Module.ymSyncAgain = false; Module.ymSyncSaves(); }
  });
};
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') Module.ymSyncSaves();
});
window.addEventListener('pagehide', function () { Module.ymSyncSaves(); });
