// Opening addresses and files with the system's default handler. A followed external link
// (target "_blank", or Ctrl/Shift held) opens outside instead of navigating the page.
(() => {
  const invoke = bridge.core.invoke;
  bridge.opener = {
    openUrl: (url, openWith) => invoke('plugin:opener|open_url', { url, with: openWith }),
    revealItemInDir: (path) => invoke('plugin:opener|reveal_item_in_dir', { path }),
  };
  const external = /^(https?|mailto|tel):/i;
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
      return;
    }
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || !link.href || !external.test(link.href)) {
      return;
    }
    if (link.target === '_blank' || event.ctrlKey || event.shiftKey) {
      event.preventDefault();
      bridge.opener.openUrl(link.href).catch((error) => console.error(error));
    }
  });
  // A download name holding a control character (a line feed) breaks the web engine's download
  // request and with it the page's rendering. Such characters are dropped wherever a script sets
  // the name, on a link in the document or not (detached, in a shadow root), and from a link
  // written as markup before it is followed, as the agent drops them from a download's name.
  const controlCharacters = /[\u0000-\u001f\u007f]/g;
  const clean = (value) => String(value).replace(controlCharacters, '');
  const isLink = (element) => element instanceof HTMLAnchorElement || element instanceof HTMLAreaElement;
  for (const link of [HTMLAnchorElement, HTMLAreaElement]) {
    const download = Object.getOwnPropertyDescriptor(link.prototype, 'download');
    Object.defineProperty(link.prototype, 'download', {
      ...download,
      set(value) {
        download.set.call(this, clean(value));
      },
    });
  }
  const { setAttribute, setAttributeNS } = Element.prototype;
  Element.prototype.setAttribute = function (name, value) {
    const download = isLink(this) && String(name).toLowerCase() === 'download';
    return setAttribute.call(this, name, download ? clean(value) : value);
  };
  Element.prototype.setAttributeNS = function (namespace, name, value) {
    const download = isLink(this) && (namespace === null || namespace === '') && name === 'download';
    return setAttributeNS.call(this, namespace, name, download ? clean(value) : value);
  };
  window.addEventListener(
    'click',
    (event) => {
      const target = event.composedPath()[0];
      const link = target instanceof Element ? target.closest('a[download], area[download]') : null;
      if (link && link.download.search(controlCharacters) !== -1) {
        link.download = clean(link.download);
      }
    },
    true,
  );
})();
